#!/usr/bin/env python3
"""Renders the signals the short periods of 8 to 22.05 kHz and tones in noise are judged by, through
each of several builds of the plug-in, and prints each build's counts side by side.

Every render goes through `cantorel-host` as a user makes it:

  cantorel-host render IN OUT --set CrPi=On --set PiRa=R --set CrTm=0 --element currentScaleIndex=0

(correction on at once, range R, the chromatic scale; the phrase in C major). Each tone lasts 1.5 s
with fades of 10 ms, at half full scale, 16-bit. The families:

  vibrato   every fourth note of every range from its bottom note, a sine and seven harmonics at
            1/k (those below 0.45 of the rate), with a vibrato of 30 cents either way at 5.5 Hz, at
            8, 11.025, 16 and 22.05 kHz: each frame of the output should lie on the note.
  f4        "Lower Register"'s F4 (a semitone over its top, within what it reads) with a vibrato of
            20 cents either way, both kinds, at 8 to 44.1 kHz: the output on F4 where the voice lies
            within the range's reading, as sung above it. Its count at 44.1 kHz is the bar.
  midpoint  every note of every range 49.9 and 50.1 cents sharp (a tenth of a cent either side of
            the midpoint to the note above) whose period is shorter than 24 samples, a sine and six harmonics at 1/k, after 0 and 10 samples of
            silence, at 8 to 22.05 kHz, and two tones a hair off a midpoint (1280.78 Hz, 452.98 Hz
            after 10 samples) at 8 kHz under "Normal": the output should hold one note, whichever,
            from start to end.
  vowel     the singer's /i/ (`tarvo-sing-note`) on the top two notes of "Normal", "Female" and
            "Upper Register", 30 cents sharp and flat, at 8, 11.025, 12, 16 and 22.05 kHz, read as
            vowels.py reads its renders: no window should lie off the note.
  phrase    the example phrase resampled with `sox -D` to 8, 11.025, 16 and 22.05 kHz, "Normal", C
            major: the median distance of each note's frames from the note.
  noise     white noise 10 dB under the tone (numpy's generator, seed 7) beside tones 1, 3, 7 and 12
            semitones over each range's top note and 27 cents sharp, and the top note itself 30
            cents sharp, both kinds, at 8, 11.025, 16, 22.05 and 44.1 kHz: a tone above the range
            should come out as sung in every frame, the top note on its note.

The tones are read in hops of 20 ms (or two and a half periods, where those are longer) from 60 ms
after the onset to 40 ms before the end: the clean ones from the rising zero crossings of their
fundamental (each signal low-passed at 1.5 times the note first), those in noise by the loudest
peak within a semitone of the fundamental in a Hann window of 40 ms (or six periods) about the hop,
zero-padded 16 times and placed by a parabola through the logarithms, input and output in the same
windows. A frame is off where it lies more than 5 cents from what it should be: the note, the held
note, or the input's pitch in that window. The phrase is read in windows of 64 ms, 16 ms apart, at
the loudest harmonic within a semitone of the note's first eight, from 60 ms after each note's start
to 60 ms before its end.

Each build is NAME=PATH (PATH a cantorel-host, which loads the bundle built beside it). Per family
and build it prints the renders, the frames and the frames off, the renders whose median lies off,
and for the vibrato the largest 95th percentile; then the renders of each family worse in a later
build than in the first. With --csv FILE it writes one line per render and build.

Needs python3, numpy and sox. Usage:

  low-rates-and-noise.py --sing build/release/tools/tarvo-sing-note [--families LIST] [--jobs N]
      [--csv FILE] [--list N] NAME=CANTOREL-HOST [NAME=CANTOREL-HOST ...]
"""

import argparse
import csv
import math
import os
import subprocess
import sys
import tempfile
from collections import namedtuple
from concurrent.futures import ThreadPoolExecutor

import numpy as np

from tonefiles import pitch_every_hop, read_wav, write_wav
import vowels

HERE = os.path.dirname(os.path.abspath(__file__))
PHRASE = os.path.join(HERE, "..", "..", "examples", "vocal-phrase.wav")

# The ranges in the order of the "Pitch Range" control: bottom and top notes (MIDI numbers, the upper
# register's top held to F#6 by its highest pitch of 1500 Hz).
RANGES = [(name, index, bottom, top) for index, (name, bottom, top) in enumerate(vowels.RANGES)]
LOW_RATES = [8000, 11025, 16000, 22050]
SECONDS, FADE, LEVEL = 1.5, 0.01, 0.5
HOP, SKIP_START, SKIP_END = 0.02, 0.06, 0.04  # seconds
NOISE_WINDOW, PAD = 0.04, 16
NEAR = 5.0  # cents
KINDS = {"sine": 1, "seven": 7, "six": 6}
SHORT_PERIOD = 24.0  # samples: the periods the midpoint family holds, the short ones of 8 to 22.05 kHz
# Cents from a midpoint the family's tones lie at. At the midpoint itself the note is decided by the
# last bits of a reading (a period held in single precision is exact to a thousandth of a cent).
MIDPOINT_OFFSETS = (-0.1, 0.1)
NOISE_UNDER_DB, NOISE_SEED = 10.0, 7
C_MAJOR = [0, 2, 4, 5, 7, 9, 11]

# One render of one build: its family, its signal, the frames read and those off, the median and the
# 95th percentile of the frames' distance (cents) from what they should be.
Result = namedtuple("Result", "family signal frames off median p95")


def midi_hz(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def faded(x, rate):
    n = int(FADE * rate)
    ramp = 0.5 - 0.5 * np.cos(np.pi * np.arange(n) / n)
    x = x.copy()
    x[:n] *= ramp
    x[-n:] *= ramp[::-1]
    return x


def tone(rate, hertz, partials, vibrato_cents=0.0, vibrato_hz=5.5):
    """A tone of `partials` harmonics at 1/k (those below 0.45 of the rate), its peak at LEVEL."""
    t = np.arange(int(SECONDS * rate)) / rate
    bend = 2 ** (vibrato_cents * np.sin(2 * np.pi * vibrato_hz * t) / 1200)
    phase = 2 * np.pi * np.cumsum(hertz * bend) / rate
    x = sum(np.sin(k * phase) / k for k in range(1, partials + 1) if k == 1 or k * hertz * 1.02 < 0.45 * rate)
    return faded(LEVEL * x / np.max(np.abs(x)), rate)


def fundamental(x, rate, hertz):
    spectrum = np.fft.rfft(x)
    spectrum[np.fft.rfftfreq(len(x), 1 / rate) > 1.5 * hertz] = 0
    return np.fft.irfft(spectrum, len(x))


def hop_samples(rate, hertz):
    return max(int(HOP * rate), int(2.5 * rate / hertz))


def clean_hops(x, rate, hertz, onset):
    """The pitch (Hz) of each hop of `x` after `onset` samples, from its fundamental's zero crossings."""
    hop = hop_samples(rate, hertz)
    per_sample = pitch_every_hop(fundamental(x, rate, hertz)[onset:], hop)
    first = int(math.ceil(SKIP_START * rate / hop))
    last = len(per_sample) - int(math.ceil(SKIP_END * rate / hop))
    return per_sample[first:last] * rate


def peak_near(x, rate, hertz):
    """The loudest peak within a semitone of `hertz` in x, Hz, placed between bins; 0 for none."""
    size = 1 << int(math.ceil(math.log2(len(x) * PAD)))
    spectrum = np.abs(np.fft.rfft(x * np.hanning(len(x)), size)) + 1e-30
    low = int(hertz * 2 ** (-1 / 12) * size / rate)
    high = min(len(spectrum) - 2, int(math.ceil(hertz * 2 ** (1 / 12) * size / rate)))
    k = low + int(np.argmax(spectrum[low:high + 1]))
    if k <= low or k >= high:
        return 0.0
    a, b, c = np.log(spectrum[k - 1:k + 2])
    offset = 0.5 * (a - c) / (a - 2 * b + c) if a - 2 * b + c < 0 else 0.0
    return (k + offset) * rate / size


def noisy_hops(x, rate, hertz):
    """The pitch (Hz) near `hertz` in windows about each hop, as clean_hops steps."""
    hop = hop_samples(rate, hertz)
    length = max(int(NOISE_WINDOW * rate), int(6 * rate / hertz))
    first = int(math.ceil(SKIP_START * rate / hop))
    last = (len(x) - int(SKIP_END * rate)) // hop
    found = []
    for k in range(first, last):
        middle = k * hop + hop // 2
        start = max(0, middle - length // 2)
        found.append(peak_near(x[start:start + length], rate, hertz))
    return np.array(found)


def cents(a, b):
    with np.errstate(divide="ignore", invalid="ignore"):
        return 1200 * np.log2(np.asarray(a, dtype=np.float64) / b)


def summary(family, signal, distance):
    distance = np.asarray(distance, dtype=np.float64)
    finite = np.abs(distance[np.isfinite(distance)])
    median = float(np.median(distance[np.isfinite(distance)])) if len(finite) else math.inf
    p95 = float(np.percentile(finite, 95)) if len(finite) == len(distance) and len(finite) else math.inf
    return Result(family, signal, len(distance), int(np.sum(~(np.abs(distance) <= NEAR))), median, p95)


def render(host, src, dst, source_index, scale=0, key=None):
    command = [host, "render", src, dst, "--set", "CrPi=On", "--set", f"PiRa={source_index}", "--set", "CrTm=0",
               "--element", f"currentScaleIndex={scale}"]
    if key:
        command += ["--set", f"key={key}"]
    done = subprocess.run(command, capture_output=True)
    if done.returncode != 0:
        raise RuntimeError(f"{os.path.basename(dst)}: cantorel-host ended with status {done.returncode}:"
                           f" {done.stderr.decode()}")
    return read_wav(dst)


# ---------------------------------------------------------------------------------------------
# The families: each gives its cases, and measures one case through one build.

def every_fourth_note():
    for name, index, bottom, top in RANGES:
        for note in range(bottom, top + 1, 4):
            yield name, index, note


def vibrato_cases():
    return [("vibrato", (name, index, rate, note, kind)) for rate in LOW_RATES
            for name, index, note in every_fourth_note() for kind in ("sine", "seven")]


def f4_cases():
    return [("f4", ("Lower Register (E0 - E4)", 3, rate, 65, kind)) for rate in LOW_RATES + [44100]
            for kind in ("sine", "seven")]


def measure_vibrato(host, work, family, case):
    name, index, rate, note, kind = case
    signal = f"{name.split()[0]} {rate} MIDI {note} {kind}"
    hertz, swing = midi_hz(note), 20.0 if family == "f4" else 30.0
    src = os.path.join(work, signal.replace(" ", "-") + ".wav")
    write_wav(src, rate, tone(rate, hertz, KINDS[kind], swing))
    y = render(host, src, src[:-4] + "-out.wav", index)
    return summary(family, signal, cents(clean_hops(y, rate, hertz, 0), hertz))


def midpoint_cases():
    # Beside the family, two tones a hair off a midpoint: E6 - 50 cents as 1280.78 Hz, and
    # 452.98 Hz (A4 + 50.3 cents) after 10 samples of silence.
    return [("midpoint", (name, index, rate, note, kind, onset, midi_hz(note + 0.5 + off / 100)))
            for rate in LOW_RATES for name, index, bottom, top in RANGES for note in range(bottom, top + 1)
            if rate / midi_hz(note + 0.5) < SHORT_PERIOD for kind in ("sine", "six") for onset in (0, 10)
            for off in MIDPOINT_OFFSETS] + [
        ("midpoint", ("Normal (D2 - E6)", 0, 8000, 87, "sine", 0, 1280.78)),
        ("midpoint", ("Normal (D2 - E6)", 0, 8000, 69, "six", 10, 452.98))]


def measure_midpoint(host, work, family, case):
    name, index, rate, note, kind, onset, hertz = case
    signal = f"{name.split()[0]} {rate} {hertz:.3f} Hz {kind} @{onset}"
    src = os.path.join(work, signal.replace(" ", "-") + ".wav")
    write_wav(src, rate, np.concatenate([np.zeros(onset), tone(rate, hertz, KINDS[kind])]))
    y = render(host, src, src[:-4] + "-out.wav", index)
    heard = cents(clean_hops(y, rate, hertz * 2 ** (1 / 24), onset), midi_hz(note))
    held = 100.0 * np.round(np.median(heard[np.isfinite(heard)]) / 100.0) if np.any(np.isfinite(heard)) else 0.0
    return summary(family, signal, heard - held)


def vowel_cases():
    cases = []
    for name, index, bottom, top in RANGES:
        if name.split()[0] in ("Normal", "Female", "Upper"):
            cases += [("vowel", (name, index, rate, note, detune)) for rate in (8000, 11025, 12000, 16000, 22050)
                      for note in (top - 1, top) for detune in (30, -30)]
    return cases


def measure_vowel(host, work, family, case, sing):
    name, index, rate, note, detune = case
    args = argparse.Namespace(host=host, sing=sing, bundle=None)
    _, signal, median, beyond, windows = vowels.measure(args, work, (name, index, rate, note, detune, "i"))
    return Result(family, signal, windows, beyond, median, math.nan)


def phrase_cases():
    return [("phrase", (rate,)) for rate in LOW_RATES]


def measure_phrase(host, work, family, case, generator):
    (rate,) = case
    src = os.path.join(work, f"phrase-{rate}.wav")
    subprocess.run(["sox", "-D", PHRASE, "-r", str(rate), src], check=True, capture_output=True)
    y = render(host, src, src[:-4] + "-out.wav", 0, scale=1, key="C")
    x = read_wav(src)
    medians = []
    for note, start, end in notes_of_phrase(generator):
        heard = []
        length, step = int(0.064 * rate), int(0.016 * rate)
        at = int((start + 0.06) * rate)
        while at + length <= int((end - 0.06) * rate):
            hz = vowels.pitch_in(x[at:at + length], rate, note_hz(note))
            goal = nearest_in_scale(hz) if hz > 0 else 0.0
            out = vowels.pitch_in(y[at:at + length], rate, goal) if goal > 0 else 0.0
            if goal > 0:
                heard.append(abs(1200 * math.log2(out / goal)) if out > 0 else math.inf)
            at += step
        if heard:
            medians.append(float(np.median(heard)))
    signal = f"phrase {rate}"
    distance = np.array(medians)
    return Result(family, signal, len(distance), int(np.sum(~(distance <= NEAR))), float(np.median(distance)),
                  float(np.max(distance)))


def note_hz(name):
    """The pitch of a note's name (C4 is MIDI 60), Hz."""
    pitch_class = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"].index(name[:-1])
    return midi_hz(12 * (int(name[-1]) + 1) + pitch_class)


def nearest_in_scale(hertz):
    x = 12 * math.log2(hertz / 440.0) + 9  # semitones above C
    octave = math.floor(x / 12)
    notes = [12 * (octave + k) + d for k in (-1, 0, 1, 2) for d in C_MAJOR]
    best = min(notes, key=lambda n: abs(n - x))
    return 440.0 * 2 ** ((best - 9) / 12)


_NOTES = {}


def notes_of_phrase(generator):
    if generator not in _NOTES:
        import importlib.util
        spec = importlib.util.spec_from_file_location("measure_phrase", os.path.join(HERE, "measure-phrase.py"))
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        _NOTES[generator] = module.notes_of_phrase(generator)
    return _NOTES[generator]


def noise_cases():
    cases = []
    for name, index, bottom, top in RANGES:
        for rate in LOW_RATES + [44100]:
            for above in (0, 1, 3, 7, 12):
                cents_over = 30 if above == 0 else 27
                if midi_hz(top + above + cents_over / 100) * 1.02 < 0.45 * rate:
                    cases += [("noise", (name, index, rate, top, above, cents_over, kind)) for kind in ("sine", "seven")]
    return cases


def measure_noise(host, work, family, case):
    name, index, rate, top, above, cents_over, kind = case
    signal = f"{name.split()[0]} {rate} MIDI {top}+{above}{cents_over:+d} {kind}"
    hertz = midi_hz(top + above + cents_over / 100)
    x = tone(rate, hertz, KINDS[kind])
    noise = np.random.default_rng(NOISE_SEED).standard_normal(len(x))
    x = x + noise * np.sqrt(np.mean(x ** 2) / np.mean(noise ** 2) / 10 ** (NOISE_UNDER_DB / 10))
    src = os.path.join(work, signal.replace(" ", "-") + ".wav")
    write_wav(src, rate, x)
    y = render(host, src, src[:-4] + "-out.wav", index)
    out = noisy_hops(y, rate, hertz)
    if above == 0:
        return summary(family, signal, cents(out, midi_hz(top)))
    return summary(family, signal, cents(out, noisy_hops(read_wav(src), rate, hertz)))


FAMILIES = {
    "vibrato": (vibrato_cases, measure_vibrato),
    "f4": (f4_cases, measure_vibrato),
    "midpoint": (midpoint_cases, measure_midpoint),
    "vowel": (vowel_cases, measure_vowel),
    "phrase": (phrase_cases, measure_phrase),
    "noise": (noise_cases, measure_noise),
}


def run(args, build, host, family, case):
    with tempfile.TemporaryDirectory(dir=args.work) as work:
        measure = FAMILIES[family][1]
        if family == "vowel":
            return build, measure(host, work, family, case, args.sing)
        if family == "phrase":
            return build, measure(host, work, family, case, args.generator)
        return build, measure(host, work, family, case)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("builds", nargs="+", metavar="NAME=CANTOREL-HOST")
    parser.add_argument("--sing", required=True, help="tarvo-sing-note, for the vowels")
    parser.add_argument("--generator", default=None,
                        help="tarvo-make-example-phrase, for the phrase's notes (default: beside --sing)")
    parser.add_argument("--families", default=",".join(FAMILIES), help="comma-separated families")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--csv", default=None, help="writes one line per render and build here")
    parser.add_argument("--list", type=int, default=20, help="renders worse than in the first build listed per family")
    parser.add_argument("--work", default=None, help="folder for the scratch files")
    args = parser.parse_args()
    args.generator = args.generator or os.path.join(os.path.dirname(args.sing), "tarvo-make-example-phrase")
    builds = [b.split("=", 1) for b in args.builds]
    families = args.families.split(",")
    jobs = [(name, host, family, case) for family in families for _, case in FAMILIES[family][0]()
            for name, host in builds]
    with ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda j: run(args, j[0], j[1], j[2], j[3]), jobs))
    if args.csv:
        with open(args.csv, "w", newline="") as f:
            out = csv.writer(f)
            out.writerow(["build", "family", "signal", "frames", "off", "median", "p95"])
            for build, r in results:
                out.writerow([build, r.family, r.signal, r.frames, r.off, f"{r.median:.2f}", f"{r.p95:.2f}"])
    names = [name for name, _ in builds]
    print(f"{'family':<10}{'renders':>8}  " + "".join(f"{name:>28}" for name in names))
    print(f"{'':<18}  " + "".join(f"{'frames off (renders off)':>28}" for _ in names))
    for family in families:
        rows = {name: [r for b, r in results if b == name and r.family == family] for name in names}
        cells = []
        for name in names:
            rs = rows[name]
            off = sum(r.off for r in rs)
            median_off = sum(1 for r in rs if not abs(r.median) <= NEAR)
            extra = f", p95 {max(r.p95 for r in rs):.2f}" if family == "vibrato" else ""
            if family == "phrase":
                cells.append(f"{' '.join(f'{r.median:.2f}' for r in rs)} c")
            else:
                cells.append(f"{off} ({median_off}){extra}")
        print(f"{family:<10}{len(rows[names[0]]):>8}  " + "".join(f"{c:>28}" for c in cells))
    for family in families:
        first = {r.signal: r for b, r in results if b == names[0] and r.family == family}
        for name in names[1:]:
            worse = [(first[r.signal], r) for b, r in results if b == name and r.family == family
                     and r.signal in first and (r.off > first[r.signal].off
                                                or (abs(r.median) > NEAR >= abs(first[r.signal].median)))]
            better = [r for b, r in results if b == name and r.family == family
                      and r.signal in first and r.off < first[r.signal].off]
            print(f"{family}: {name} against {names[0]}: {len(better)} renders with fewer frames off,"
                  f" {len(worse)} worse")
            for a, b in sorted(worse, key=lambda p: p[0].off - p[1].off)[:args.list]:
                print(f"  {b.signal}: {a.off} -> {b.off} of {b.frames} frames off,"
                      f" median {a.median:+.2f} -> {b.median:+.2f} c")
    return 0


if __name__ == "__main__":
    sys.exit(main())
