#!/usr/bin/env python3
"""Measures how the pitch-correction bay corrects tones of short periods inside each pitch range.

At 8 to 22.05 kHz the upper ranges read voices whose periods are a few samples long, and a period
may fall anywhere between two whole samples. For every range, at 8, 11.025, 16 and 22.05 kHz, the
script makes a steady tone at every period the range reads (from the rate over its highest voice,
a semitone above its highest pitch) up to 16 samples, in steps of 0.1 sample, so that every whole
number of samples and a half is among them, of three kinds: a sine, six harmonics at 1/k and six
equal harmonics (those below 0.45 of the rate). Each is rendered through `bayrender`, corrected
chromatically at once, after every onset across one engine block (0, 4, 8, ... samples of silence
before it), and the silence is cut off the render again.

Input and output are read in hops of 20 ms from the rising zero crossings of their fundamental,
placed between samples (each signal low-passed at 1.5 times the tone's pitch over its whole length
first, so that only the fundamental is left), from 60 ms after the onset to 40 ms before the end.
Each hop of the output is on the note (within 5 cents of the note nearest the input), as sung
(within 5 cents of the input) or neither; a hop within 5 cents of both counts as on the note. A
render passes where the median of its hops lies within 5 cents of the note and no hop came out as
sung: a tone inside the range is corrected, in every block. Tones within 5 cents of the midpoint
between two notes (45 to 50 cents from the nearest) are rendered and counted apart: which note
such a tone is corrected to is decided by a reading a cent or two either way, so the script only
counts those whose median lies within 5 cents of neither note.

It prints, per range and rate, the renders, the periods and the hops on the note, as sung and
neither, the renders whose median is more than 5 cents off and those that switch, the worst median
and the largest distance of any hop from its note; then the worst failing renders (`--list`), the
tones near a midpoint, and a last line of the totals. It exits with status 1 when any render
failed.

Needs python3 and numpy (aubio-tools brings it; `make measure` installs that). Usage:

  short-periods.py --bayrender build/release/hosts/bayrender/bayrender [--rates LIST] [--ranges WORDS]
      [--kinds LIST] [--half] [--longest SAMPLES] [--every N] [--onsets LIST] [--jobs N] [--list N] [--work DIR]
"""

import argparse
import math
import os
import subprocess
import sys
import tempfile
from collections import namedtuple
from multiprocessing import Pool

import numpy as np

from tonefiles import pitch_every_hop, read_wav, write_wav

# The ranges as the bay hands them over: lowest and highest pitch, Hz (the engine holds the
# upper register's top to 1500 Hz).
RANGES = [
    ("Normal (D2 - E6)", 73.0, 1318.0),
    ("Male (D2 - B4)", 73.0, 494.0),
    ("Female (E3 - E6)", 165.0, 1318.0),
    ("Lower Register (E0 - E4)", 20.0, 330.0),
    ("Upper Register (E4 - D#7)", 330.0, 1500.0),
]
RATES = [8000, 11025, 16000, 22050]
KINDS = {"sine": [1.0], "sixk": [1.0 / k for k in range(1, 7)], "equal": [1.0] * 6}
LONGEST = 16.0       # samples: the longest period swept
STEP = 0.1           # samples between periods
SECONDS = 1.0        # of tone, after the onset
HOP_SECONDS = 0.02
SKIP_START = 0.06    # s after the onset left out: the first frames and the onset's own block
SKIP_END_HOPS = 2
NEAR = 5.0           # cents
CORRECT = ["pitchCorrectionOnOff=On", "pitchCorrectionTime=0", "scale=Chromatic", "key=A", "detune=0"]

# One render: its tone, its hops on the note, as sung and neither, the median and the largest
# distance of its hops from the note (cents), and whether the tone lies near a midpoint.
Render = namedtuple("Render", "source rate period kind onset note sung neither median worst midpoint")


def block_size(rate):
    return int(rate * 0.0116 + 0.5)


def periods(high, rate, half_only, longest, every=1):
    """The periods the range reads, from its highest voice up to `longest` samples, STEP apart (and
    of those every `every`-th)."""
    shortest = rate / (high * 2 ** (1 / 12))
    first = math.ceil(shortest / STEP - 1e-9)
    found = [round(k * STEP, 1) for k in range(first, int(round(longest / STEP)) + 1)]
    return [p for p in found if not half_only or abs(p - math.floor(p) - 0.5) < 1e-6][::every]


def tone(rate, hertz, partials, onset):
    t = np.arange(int(SECONDS * rate)) / rate
    x = sum(g * np.sin(2 * math.pi * k * hertz * t) for k, g in enumerate(partials, 1)
            if k == 1 or k * hertz < 0.45 * rate)
    return np.concatenate([np.zeros(onset), 0.5 * x / np.max(np.abs(x))])


def fundamental(x, rate, hertz):
    """x with everything above 1.5 times `hertz` removed, over its whole length."""
    spectrum = np.fft.rfft(x)
    spectrum[np.fft.rfftfreq(len(x), 1 / rate) > 1.5 * hertz] = 0
    return np.fft.irfft(spectrum, len(x))


def measure(job):
    bayrender, work, (source, rate, period, kind, onset) = job
    hertz = rate / period
    name = f"{source.split()[0].lower()}-{rate}-{period}-{kind}-{onset}"
    src, dst = os.path.join(work, name + ".wav"), os.path.join(work, name + "-out.wav")
    write_wav(src, rate, tone(rate, hertz, KINDS[kind], onset))
    done = subprocess.run([bayrender, src, dst] + CORRECT + [f"sourceType={source}"], capture_output=True)
    if done.returncode != 0:
        raise RuntimeError(f"{name}: bayrender ended with status {done.returncode}: {done.stderr.decode()}")
    x, y = read_wav(src)[onset:], read_wav(dst)[onset:]
    os.remove(src)
    os.remove(dst)
    hop = int(HOP_SECONDS * rate)
    first = int(math.ceil(SKIP_START / HOP_SECONDS))
    heard = pitch_every_hop(fundamental(x, rate, hertz), hop)[first:-SKIP_END_HOPS]
    out = pitch_every_hop(fundamental(y, rate, hertz), hop)[first:-SKIP_END_HOPS]
    with np.errstate(divide="ignore", invalid="ignore"):
        cents = 1200 * np.log2(out / heard)
        from_a = 1200 * np.log2(heard / (440 / rate))
    offset = from_a - 100 * np.round(from_a / 100)  # the input from its nearest note
    to_note = cents + offset
    on_note = np.abs(to_note) <= NEAR
    sung = (np.abs(cents) <= NEAR) & ~on_note
    finite = to_note[np.isfinite(to_note)]
    median = float(np.median(finite)) if len(finite) else float("inf")
    worst = float(np.max(np.abs(to_note))) if len(finite) == len(to_note) else float("inf")
    from_note = 1200 * math.log2(hertz / 440) - 100 * round(1200 * math.log2(hertz / 440) / 100)
    return Render(source, rate, period, kind, onset, int(np.sum(on_note)), int(np.sum(sung)),
                  int(np.sum(~on_note & ~sung)), median, worst, abs(from_note) > 50 - NEAR)


def failed(r):
    return not r.midpoint and (abs(r.median) > NEAR or r.sung > 0)


def off_both(r):
    """A tone near a midpoint whose median lies within NEAR of neither note."""
    return r.midpoint and abs(r.median) > NEAR and abs(abs(r.median) - 100) > NEAR


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bayrender", required=True)
    parser.add_argument("--rates", default=",".join(map(str, RATES)), help="comma-separated rates, Hz")
    parser.add_argument("--ranges", default="", help="only the ranges whose name holds one of these comma-separated words")
    parser.add_argument("--kinds", default=",".join(KINDS), help="comma-separated kinds: sine, sixk, equal")
    parser.add_argument("--half", action="store_true", help="only the periods of a whole number and a half")
    parser.add_argument("--longest", type=float, default=LONGEST, help="the longest period swept, samples")
    parser.add_argument("--every", type=int, default=1, help="only every N-th period of the sweep")
    parser.add_argument("--onsets", default="", help="comma-separated onsets, samples (default 0 to a block by 4)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--list", type=int, default=40, help="failing renders listed, the worst first")
    parser.add_argument("--work", default=None, help="folder for the tones and renders (a temporary one by default)")
    args = parser.parse_args()
    rates = [int(r) for r in args.rates.split(",")]
    kinds = args.kinds.split(",")
    words = args.ranges.split(",") if args.ranges else []
    ranges = [r for r in RANGES if not words or any(w.lower() in r[0].lower().split() for w in words)]
    cases = []
    for source, _, high in ranges:
        for rate in rates:
            onsets = ([int(n) for n in args.onsets.split(",")] if args.onsets
                      else list(range(0, block_size(rate), 4)))
            cases += [(source, rate, p, kind, n) for p in periods(high, rate, args.half, args.longest, args.every)
                      for kind in kinds
                      for n in onsets]
    with tempfile.TemporaryDirectory() as scratch:
        work = args.work or scratch
        os.makedirs(work, exist_ok=True)
        with Pool(args.jobs) as pool:
            results = pool.map(measure, [(args.bayrender, work, case) for case in cases], chunksize=4)
    midpoints = [r for r in results if r.midpoint]
    results = [r for r in results if not r.midpoint]
    print(f"{'range':<28}{'rate':>7}{'renders':>9}{'periods':>9}{'on note':>9}{'as sung':>9}{'neither':>9}"
          f"{'off':>6}{'switch':>8}{'worst median':>27}{'worst hop':>11}")
    for source, _, _ in ranges:
        for rate in rates:
            rows = [r for r in results if r.source == source and r.rate == rate]
            if not rows:
                continue
            worst = max(rows, key=lambda r: abs(r.median))
            where = f"{worst.median:+.1f} c at {worst.period}/{worst.kind}@{worst.onset}"
            print(f"{source:<28}{rate:>7}{len(rows):>9}{len({r.period for r in rows}):>9}{sum(r.note for r in rows):>9}"
                  f"{sum(r.sung for r in rows):>9}{sum(r.neither for r in rows):>9}"
                  f"{sum(1 for r in rows if abs(r.median) > NEAR):>6}{sum(1 for r in rows if r.sung > 0):>8}"
                  f"{where:>27}{max(r.worst for r in rows):>9.1f} c")
    bad = sorted((r for r in results if failed(r)), key=lambda r: -abs(r.median))
    for r in bad[:args.list]:
        print(f"  {r.source} at {r.rate} Hz: {r.period} samples ({r.rate / r.period:.2f} Hz) {r.kind} after {r.onset}:"
              f" median {r.median:+.1f} c, {r.note} hops on the note, {r.sung} as sung, {r.neither} neither")
    astray = [r for r in midpoints if off_both(r)]
    print(f"{len(midpoints)} renders of tones within {NEAR:g} cents of a midpoint between two notes, "
          f"{len(astray)} with a median more than {NEAR:g} cents off both")
    for r in astray[:args.list]:
        print(f"  {r.source} at {r.rate} Hz: {r.period} samples ({r.rate / r.period:.2f} Hz) {r.kind} after {r.onset}:"
              f" median {r.median:+.1f} c from the nearer note")
    print(f"{len(results)} renders, {sum(r.note for r in results)} hops on the note, {sum(r.sung for r in results)} as"
          f" sung, {sum(r.neither for r in results)} neither; {sum(1 for r in results if abs(r.median) > NEAR)} renders"
          f" with a median more than {NEAR:g} cents off the note, {sum(1 for r in results if r.sung > 0)} that switch;"
          f" every hop within {max(r.worst for r in results):.1f} cents of its note")
    return 1 if bad or astray else 0


if __name__ == "__main__":
    sys.exit(main())
