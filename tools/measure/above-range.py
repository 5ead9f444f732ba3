#!/usr/bin/env python3
"""Measures what the pitch-correction bay does with tones above each pitch range.

A tone more than a semitone above a range's highest pitch holds no voice of that range: it should
come out as sung, or, where the engine reads it as a voice after all, on its nearest note, and one
tone should not come out both ways by turns. For every range, at 8, 11.025, 16, 44.1, 48, 96 and
176.4 kHz, the script makes tones from just above the range's highest voice (a semitone above its
highest pitch) to 0.45 of the rate, spread evenly in pitch, and at every period of a whole number
of samples and a half up to 7.5 samples that lies there (the periods whose two nearest whole lags
tie), of three kinds (a sine; a whistle-like tone of harmonics 1, 0.15 and 0.05; seven harmonics
at 1/k) each steady and with a vibrato of 20 cents either way at 5.5 Hz. Each is rendered through
`bayrender` (chromatic scale, correction time 0) and read in hops of 20 ms, input and output alike,
from the rising zero crossings placed between samples (the tones cross zero rising once a cycle,
and the reading stays exact at periods of four samples, where a tracker's parabola through whole
lags does not). Each hop of the output is as sung (within 5 cents of the input's hop), on the note
(within 5 cents of the note nearest the input's hop) or neither.

It prints, per range and rate, the renders, the hops as sung, on the note and neither, and the
tones that came out both ways; then every tone with a hop of neither or both ways, and a last line
of the totals. It exits with status 1 when any hop was neither or any tone went both ways.

With --transpose it measures transposition instead: every range's tones 2, 5, 8 and 12 semitones
above its top note (the same three kinds, steady), at 8, 44.1, 48 and 96 kHz, transposed alone by
every interval from an octave down to an octave up (in semitones) that leaves the transposed pitch
under 0.45 of the rate. In every 100 ms of the output after the first it fits, by least squares under
a Hann taper, sinusoids at the sung pitch, at the transposed pitch and its multiples up to 2.6 times
the sung one, and at 2 to 8% either side of the sung pitch (the noise beside it), all together, and
counts the window right where the sung pitch lies 40 dB or more under the transposed one, or no more
than 10 dB over the noise beside it; an octave down, where the sung pitch is the transposed one's
second harmonic, where the transposed pitch lies no more than 10 dB under the sung one. A sine
moved up an octave is left out of the counts: it holds nothing at twice its pitch for grains of its
own cycles to move up. It prints, per range and rate, the renders, the windows and those not right,
and the worst window; then, at each rate, the twelve renders whose worst window is worst among those
with a window not right; it exits with status 1 when any window is not right.

Needs python3 and numpy (aubio-tools brings it; `make measure` installs that). Usage:

  above-range.py --bayrender build/release/hosts/bayrender/bayrender [--work DIR] [--jobs N] [--transpose]
"""

import argparse
import math
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import numpy as np

from tonefiles import pitch_every_hop, read_wav, write_wav

RANGES = [
    ("Normal (D2 - E6)", 1318.0),
    ("Male (D2 - B4)", 494.0),
    ("Female (E3 - E6)", 1318.0),
    ("Lower Register (E0 - E4)", 330.0),
    ("Upper Register (E4 - D#7)", 1500.0),
]
RATES = [8000, 11025, 16000, 44100, 48000, 96000, 176400]
KINDS = [("sine", [1.0]), ("whistle", [1.0, 0.15, 0.05]), ("seven", [1.0 / k for k in range(1, 8)])]
SECONDS = 1.5
HOP_SECONDS = 0.02
SKIP_HOPS = 2  # hops at either end left out: the onset and the last hop
CORRECT = ["pitchCorrectionOnOff=On", "pitchCorrectionTime=0", "scale=Chromatic", "key=A", "detune=0"]


def frequencies(high, rate):
    """Tones from just above the highest voice to 0.45 of the rate, and the half-sample periods."""
    lowest, top = high * 2 ** (1 / 12) * 1.02, 0.45 * rate
    tones = {round(lowest * (top / lowest) ** (k / 5), 3) for k in range(6)}
    tones |= {round(rate / (m + 0.5), 3) for m in range(2, 8) if lowest < rate / (m + 0.5) < top}
    return sorted(tones)


def tone(rate, hertz, partials, vibrato):
    t = np.arange(int(SECONDS * rate)) / rate
    cents = vibrato * np.sin(2 * math.pi * 5.5 * t)
    phase = 2 * math.pi * np.cumsum(hertz * 2 ** (cents / 1200)) / rate
    # The partials below 0.45 of the rate at the vibrato's top; the fundamental always.
    x = sum(g * np.sin(k * phase) for k, g in enumerate(partials, 1)
            if k == 1 or k * hertz * 2 ** (vibrato / 1200) < 0.45 * rate)
    return 0.5 * x / np.max(np.abs(x))


def measure(bayrender, work, case):
    source, rate, hertz, kind, partials, vibrato = case
    name = f"{source.split()[0].lower()}-{rate}-{hertz}-{kind}-{vibrato}"
    src, dst = os.path.join(work, name + ".wav"), os.path.join(work, name + "-out.wav")
    x = tone(rate, hertz, partials, vibrato)
    write_wav(src, rate, x)
    subprocess.run([bayrender, src, dst] + CORRECT + [f"sourceType={source}"], check=True, capture_output=True)
    hop = int(HOP_SECONDS * rate)
    heard = pitch_every_hop(read_wav(src), hop)[SKIP_HOPS:-SKIP_HOPS]
    out = pitch_every_hop(read_wav(dst), hop)[SKIP_HOPS:-SKIP_HOPS]
    os.remove(src)
    os.remove(dst)
    if len(heard) == 0 or len(out) != len(heard):
        raise RuntimeError(f"{name}: the render holds {len(out)} hops where the tone holds {len(heard)}")
    with np.errstate(divide="ignore", invalid="ignore"):
        cents = 1200 * np.log2(out / heard)
        from_note = 1200 * np.log2(heard / (440 / rate))
    to_note = cents + from_note - 100 * np.round(from_note / 100)
    same, corrected = np.abs(cents) <= 5, np.abs(to_note) <= 5
    return case, int(np.sum(same & ~corrected)), int(np.sum(corrected & ~same)), int(np.sum(~same & ~corrected))


TRANSPOSE_RATES = [8000, 44100, 48000, 96000]
TRANSPOSE_SEMITONES = [2, 5, 8, 12]
LISTED_PER_RATE = 12  # the worst renders listed at each rate
TOP_NOTES = {"Normal (D2 - E6)": 88, "Male (D2 - B4)": 71, "Female (E3 - E6)": 88, "Lower Register (E0 - E4)": 64,
             "Upper Register (E4 - D#7)": 90}  # the top notes the ranges read (Upper's is held to 1500 Hz)


def lines(x, rate, sung, transposed):
    """The sung pitch's power, the transposed pitch's and the mean of the noise's beside the sung
    pitch in `x`, dB, fitted together by least squares under a Hann taper."""
    def apart(f, others):
        return all(abs(f / g - 1) >= 0.01 for g in others)
    hertz = [sung, transposed]
    k = 2
    while k * transposed < min(2.6 * sung, 0.49 * rate):
        if apart(k * transposed, hertz):
            hertz.append(k * transposed)
        k += 1
    beside = [share * sung for share in (0.92, 0.94, 0.96, 0.98, 1.02, 1.04, 1.06, 1.08) if apart(share * sung, hertz)]
    n = np.arange(len(x))
    taper = np.sqrt(0.5 - 0.5 * np.cos(2 * math.pi * (n + 0.5) / len(x)))
    columns = [f(2 * math.pi * h * n / rate) for h in hertz + beside for f in (np.cos, np.sin)]
    fit, *_ = np.linalg.lstsq(np.array(columns).T * taper[:, None], x * taper, rcond=None)
    power = fit[0::2] ** 2 + fit[1::2] ** 2 + 1e-24
    return 10 * math.log10(power[0]), 10 * math.log10(power[1]), 10 * math.log10(np.mean(power[len(hertz):]) + 1e-24)


def transposed(bayrender, work, case):
    source, rate, semitones, kind, partials, cents = case
    sung = 440 * 2 ** ((TOP_NOTES[source] + semitones - 69) / 12)
    name = f"{source.split()[0].lower()}-{rate}-{semitones}-{kind}-{cents}"
    src, dst = os.path.join(work, name + ".wav"), os.path.join(work, name + "-out.wav")
    write_wav(src, rate, tone(rate, sung, partials, 0))
    subprocess.run([bayrender, src, dst, "transposeOnOff=On", f"PitchShift={cents}", f"sourceType={source}"],
                   check=True, capture_output=True)
    y = read_wav(dst)
    os.remove(src)
    os.remove(dst)
    window, target = int(0.1 * rate), sung * 2 ** (cents / 1200)
    worst, wrong, windows = -1000.0, 0, 0
    for start in range(window, len(y) - window + 1, window):
        at, to, noise = lines(y[start:start + window], rate, sung, target)
        right = to - at >= -10 if cents == -1200 else (at - to <= -40 or at - noise <= 10)
        windows += 1
        wrong += not right
        worst = max(worst, at - to)
    return case, windows, wrong, worst


def render_all(args, render, cases):
    """`render`(bayrender, work, case) for every case, on --jobs threads, in --work or a temporary folder."""
    with tempfile.TemporaryDirectory() as scratch:
        work = args.work or scratch
        os.makedirs(work, exist_ok=True)
        with ThreadPoolExecutor(args.jobs) as pool:
            return list(pool.map(lambda case: render(args.bayrender, work, case), cases))


def by_range_and_rate(results, sources, rates):
    """(range, rate, its results) for every range and rate that has any."""
    for source in sources:
        for rate in rates:
            rows = [r for r in results if r[0][0] == source and r[0][1] == rate]
            if rows:
                yield source, rate, rows


def main_transpose(args):
    cases = [(source, rate, semitones, kind, partials, 100 * interval)
             for source in TOP_NOTES for rate in TRANSPOSE_RATES for semitones in TRANSPOSE_SEMITONES
             for kind, partials in KINDS for interval in range(-12, 13)
             if interval != 0 and not (kind == "sine" and interval == 12)
             and 440 * 2 ** ((TOP_NOTES[source] + semitones + max(interval, 0) - 69) / 12) < 0.45 * rate]
    results = render_all(args, transposed, cases)
    print(f"{'range':<28}{'rate':>8}{'renders':>9}{'windows':>9}{'not right':>11}{'worst dB':>10}")
    for source, rate, rows in by_range_and_rate(results, TOP_NOTES, TRANSPOSE_RATES):
        print(f"{source:<28}{rate:>8}{len(rows):>9}{sum(r[1] for r in rows):>9}{sum(r[2] for r in rows):>11}"
              f"{max(r[3] for r in rows if r[0][5] != -1200):>10.1f}")
    bad = sorted((r for r in results if r[2]), key=lambda r: -r[3])
    listed = [r for rate in TRANSPOSE_RATES for r in [r for r in bad if r[0][1] == rate][:LISTED_PER_RATE]]
    for (source, rate, semitones, kind, _, cents), windows, wrong, worst in listed:
        print(f"  {source} at {rate} Hz: {kind} {semitones} semitones above, {cents:+d} cents: {wrong} of {windows}"
              f" windows not right, the sung pitch at worst {worst:.1f} dB from the transposed one")
    print(f"{len(results)} renders, {sum(r[1] for r in results)} windows, {sum(r[2] for r in results)} not right in "
          f"{len(bad)} renders")
    return 1 if bad else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bayrender", required=True)
    parser.add_argument("--work", default=None, help="folder for the tones and renders (a temporary one by default)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--transpose", action="store_true", help="measure transposition instead of correction")
    args = parser.parse_args()
    if args.transpose:
        return main_transpose(args)
    cases = [(source, rate, hertz, kind, partials, vibrato)
             for source, high in RANGES for rate in RATES for hertz in frequencies(high, rate)
             for kind, partials in KINDS for vibrato in (0, 20)]
    results = render_all(args, measure, cases)
    print(f"{'range':<28}{'rate':>8}{'renders':>9}{'as sung':>9}{'on note':>9}{'neither':>9}{'both ways':>11}")
    for source, rate, rows in by_range_and_rate(results, [source for source, _ in RANGES], RATES):
        print(f"{source:<28}{rate:>8}{len(rows):>9}{sum(r[1] for r in rows):>9}{sum(r[2] for r in rows):>9}"
              f"{sum(r[3] for r in rows):>9}{sum(1 for r in rows if r[1] and r[2]):>11}")
    bad = [r for r in results if r[3] or (r[1] and r[2])]
    for (source, rate, hertz, kind, _, vibrato), sung, note, neither in bad:
        print(f"  {source} at {rate} Hz: {hertz} Hz {kind}, vibrato {vibrato}: {sung} as sung, {note} on the note, "
              f"{neither} neither")
    print(f"{len(results)} renders, {sum(r[1] for r in results)} hops as sung, {sum(r[2] for r in results)} on the note,"
          f" {sum(r[3] for r in results)} neither, {sum(1 for r in results if r[1] and r[2])} tones both ways")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
