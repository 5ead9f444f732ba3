#!/usr/bin/env python3
"""Measures how the plug-in corrects the singer's vowels on each pitch range's edge notes.

For every range, at 8, 11.025, 16, 22.05, 44.1 and 48 kHz, the singer of the example phrase
(`tarvo-sing-note`) holds each of its five vowels for 1.2 s after 0.15 s of silence, on the range's
top two notes and its bottom two (the upper register's top held to F#6, 1500 Hz being its highest
pitch), sung 30 cents sharp and 30 cents flat, without vibrato. Each is rendered through the
plug-in as a user renders it:

  cantorel-host render IN OUT --set CrPi=On --set PiRa=R --set CrTm=0 --element currentScaleIndex=0

(correction on, the range, correction time 0, the chromatic scale). The output is read in windows
of 80 ms (or eight periods of the note, where those are longer) 40 ms apart, from 0.1 s after the
note's onset to 0.1 s before its end: a Hann window, zero-padded 16 times, whose loudest peak within
a semitone of one of the note's first eight harmonics (those below 0.45 of the rate) is placed by
the parabola through the logarithms of its bin and its neighbours, and divided by that harmonic's
number. Each render gives the median of its windows' distance from the note (cents) and the windows
more than 5 cents from it (`measure` also gives each window's distance, for low-rates-and-noise.py).

With --csv FILE it writes one line per render; with --compare OLD NEW it reads two such files (of two
builds) and lists every render corrected in OLD (median within 5 cents) that is not in NEW, and every
cell (range, rate, note, detune) whose windows beyond 5 cents are more in NEW than in OLD; it exits
with status 1 when there is one.

Needs python3 and numpy. Usage:

  vowels.py --host build/release/hosts/cantorel-host/cantorel-host --sing build/release/tools/tarvo-sing-note
      [--bundle DIR] [--rates LIST] [--ranges WORDS] [--jobs N] [--csv FILE]
  vowels.py --compare OLD.csv NEW.csv
"""

import argparse
import csv
import math
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import numpy as np

from tonefiles import read_wav

# The ranges in the order of the plug-in's "Pitch Range" control, with their bottom and top notes
# (MIDI numbers).
RANGES = [
    ("Normal (D2 - E6)", 38, 88),
    ("Male (D2 - B4)", 38, 71),
    ("Female (E3 - E6)", 52, 88),
    ("Lower Register (E0 - E4)", 16, 64),
    ("Upper Register (E4 - D#7)", 64, 90),
]
RATES = [8000, 11025, 16000, 22050, 44100, 48000]
VOWELS = ["a", "e", "i", "o", "u"]
DETUNES = [30, -30]
LEAD_IN, SECONDS = 0.15, 1.2
WINDOW, HOP, SKIP = 0.08, 0.04, 0.1  # seconds
NEAR = 5.0  # cents
HARMONICS = 8
PAD = 16


def midi_hz(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def pitch_in(x, rate, note_hz, pad=PAD):
    """The pitch of `x` near `note_hz`, Hz, from its loudest harmonic within a semitone, the window
    zero-padded `pad` times; 0 for none."""
    n = len(x)
    size = 1 << int(math.ceil(math.log2(n * pad)))
    spectrum = np.abs(np.fft.rfft(x * np.hanning(n), size)) + 1e-30
    best, pitch = 0.0, 0.0
    for h in range(1, HARMONICS + 1):
        if h > 1 and h * note_hz * 2 ** (1 / 12) >= 0.45 * rate:
            break
        low = int(h * note_hz * 2 ** (-1 / 12) * size / rate)
        high = min(len(spectrum) - 2, int(math.ceil(h * note_hz * 2 ** (1 / 12) * size / rate)))
        if high <= low + 1:
            continue
        k = low + int(np.argmax(spectrum[low:high + 1]))
        if k <= low or k >= high or spectrum[k] <= best:
            continue
        a, b, c = np.log(spectrum[k - 1:k + 2])
        offset = 0.5 * (a - c) / (a - 2 * b + c) if a - 2 * b + c < 0 else 0.0
        best, pitch = spectrum[k], (k + offset) * rate / size / h
    return pitch


def measure(args, work, case):
    source, index, rate, note, detune, vowel = case
    name = f"{source.split()[0].lower()}-{rate}-{note}-{detune:+d}-{vowel}"
    src, dst = os.path.join(work, name + ".wav"), os.path.join(work, name + "-out.wav")
    subprocess.run([args.sing, str(rate), str(note), str(detune), vowel, src, str(SECONDS)], check=True,
                   capture_output=True)
    command = [args.host, "render", src, dst, "--set", "CrPi=On", "--set", f"PiRa={index}", "--set", "CrTm=0",
               "--element", "currentScaleIndex=0"]
    if args.bundle:
        command[1:1] = ["--bundle", args.bundle]
    done = subprocess.run(command, capture_output=True)
    if done.returncode != 0:
        raise RuntimeError(f"{name}: cantorel-host ended with status {done.returncode}: {done.stderr.decode()}")
    y = read_wav(dst)
    os.remove(src)
    os.remove(dst)
    note_hz = midi_hz(note)
    length = max(int(WINDOW * rate), int(8 * rate / note_hz))
    cents = []
    start = int((LEAD_IN + SKIP) * rate)
    while start + length <= int((LEAD_IN + SECONDS - SKIP) * rate):
        hz = pitch_in(y[start:start + length], rate, note_hz)
        cents.append(1200 * math.log2(hz / note_hz) if hz > 0 else math.inf)
        start += int(HOP * rate)
    finite = [c for c in cents if math.isfinite(c)]
    median = float(np.median(finite)) if finite else math.inf
    return case, name, median, sum(1 for c in cents if not abs(c) <= NEAR), len(cents), cents


def cell(row):
    return (row["range"], row["rate"], row["note"], row["detune"])


def compare(old_path, new_path):
    def load(path):
        with open(path, newline="") as f:
            return {(r["range"], r["rate"], r["note"], r["detune"], r["vowel"]): r for r in csv.DictReader(f)}
    old, new = load(old_path), load(new_path)
    lost = [k for k in old if k in new and abs(float(old[k]["median"])) <= NEAR
            and not abs(float(new[k]["median"])) <= NEAR]
    cells = {}
    for k in old:
        if k in new:
            a, b = cells.get(k[:4], (0, 0))
            cells[k[:4]] = (a + int(old[k]["beyond"]), b + int(new[k]["beyond"]))
    worse = sorted(k for k, (a, b) in cells.items() if b > a)
    for k in sorted(lost):
        print(f"corrected before, not now: /{k[4]}/ on MIDI {k[2]} {k[3]} c under {k[0]} at {k[1]} Hz: median"
              f" {float(old[k]['median']):+.1f} c before, {float(new[k]['median']):+.1f} c now")
    for k in worse:
        print(f"more windows beyond {NEAR:g} c: MIDI {k[2]} {k[3]} c under {k[0]} at {k[1]} Hz:"
              f" {cells[k][0]} before, {cells[k][1]} now")
    print(f"{len(old)} renders before, {len(new)} now; {len(lost)} corrected before and not now;"
          f" {len(worse)} of {len(cells)} cells with more windows beyond {NEAR:g} c;"
          f" windows beyond {NEAR:g} c in all {sum(a for a, _ in cells.values())} before,"
          f" {sum(b for _, b in cells.values())} now")
    return 1 if lost or worse else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--host")
    parser.add_argument("--sing")
    parser.add_argument("--bundle", default=None)
    parser.add_argument("--rates", default=",".join(map(str, RATES)), help="comma-separated rates, Hz")
    parser.add_argument("--ranges", default="", help="only the ranges whose name holds one of these comma-separated words")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--csv", default=None, help="writes one line per render here")
    parser.add_argument("--compare", nargs=2, metavar=("OLD", "NEW"))
    args = parser.parse_args()
    if args.compare:
        return compare(*args.compare)
    if not args.host or not args.sing:
        parser.error("--host and --sing are needed to render")
    rates = [int(r) for r in args.rates.split(",")]
    words = args.ranges.split(",") if args.ranges else []
    cases = []
    for index, (source, bottom, top) in enumerate(RANGES):
        if words and not any(w.lower() in source.lower().split() for w in words):
            continue
        for rate in rates:
            for note in (top - 1, top, bottom, bottom + 1):
                cases += [(source, index, rate, note, d, v) for d in DETUNES for v in VOWELS]
    with tempfile.TemporaryDirectory() as work:
        with ThreadPoolExecutor(args.jobs) as pool:
            results = list(pool.map(lambda c: measure(args, work, c), cases))
    if args.csv:
        with open(args.csv, "w", newline="") as f:
            out = csv.writer(f)
            out.writerow(["range", "rate", "note", "detune", "vowel", "median", "beyond", "windows"])
            for (source, _, rate, note, detune, vowel), _, median, beyond, windows, _ in results:
                out.writerow([source, rate, note, detune, vowel, f"{median:.2f}", beyond, windows])
    print(f"{'range':<28}{'rate':>7}{'renders':>9}{'off':>6}{'windows':>9}{'beyond':>8}  worst median")
    for source, _, _ in RANGES:
        for rate in rates:
            rows = [r for r in results if r[0][0] == source and r[0][2] == rate]
            if not rows:
                continue
            worst = max(rows, key=lambda r: abs(r[2]))
            print(f"{source:<28}{rate:>7}{len(rows):>9}{sum(1 for r in rows if not abs(r[2]) <= NEAR):>6}"
                  f"{sum(r[4] for r in rows):>9}{sum(r[3] for r in rows):>8}  {worst[2]:+.1f} c ({worst[1]})")
    off = [r for r in results if not abs(r[2]) <= NEAR]
    for r in off:
        print(f"  {r[1]}: median {r[2]:+.1f} c, {r[3]} of {r[4]} windows beyond {NEAR:g} c")
    print(f"{len(results)} renders, {len(off)} with a median more than {NEAR:g} cents off the note;"
          f" {sum(r[3] for r in results)} of {sum(r[4] for r in results)} windows beyond {NEAR:g} cents")
    return 0


if __name__ == "__main__":
    sys.exit(main())
