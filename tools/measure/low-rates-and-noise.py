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
  lowest-octave
            the same singer on every semitone of each range's lowest octave (its bottom note and the
            twelve above it), 20 cents sharp and flat, on /a/ and /o/ (their second harmonic leads
            near the bottom of "Upper Register" and "Female") and on /u/ (its fundamental leads
            there), at 16, 22.05, 44.1 and 48 kHz, read as vowels.py reads its renders; a window is
            off beyond 10 cents.
  legato    the same singer's lines sung legato (`tarvo-sing-note RATE FROM,NOTE,FROM CENTS VOWEL OUT
            0.6 VIBRATO`: no silence between the notes, the singer's glide into each): each
            range's lowest three notes reached from a minor third, a fourth, a fifth and an octave
            above and its highest three from as far below, within the range, and left back to
            where they came from, on the five vowels, on pitch and 20 cents sharp and flat, with a
            vibrato of 0 and 15 cents either way, at 8, 11.025, 16, 22.05, 32, 44.1 and 48 kHz.
            Every steady note of the line is read, in windows of 40 ms (or four periods, where
            those are longer, zero-padded 4 times) every 20 ms from 0.1 s into the note (past its
            glide) to 60 ms before its end, against the note; a window is off beyond 10 cents.
  phrase    the example phrase resampled with `sox -D` to 8, 11.025, 16 and 22.05 kHz, "Normal", C
            major: the median distance of each note's frames from the note.
  phrase-ranges
            the example phrase resampled with `sox -D PHRASE -b 16 IN rate -v RATE` to 8, 11.025, 12,
            16, 22.05, 32, 44.1 and 48 kHz, under every range, chromatic: the notes the range holds,
            read in windows of 40 ms every 20 ms from 60 ms into each note to 60 ms before its end,
            each window's distance from the semitone nearest the sung pitch there (windows sung
            within 10 cents of a midpoint left out); a window is off beyond 10 cents.
  noise     white noise 10 dB under the tone (numpy's generator, seed 7) beside tones 1, 3, 7 and 12
            semitones over each range's top note and 27 cents sharp, and the top note itself 30
            cents sharp, both kinds, at 8, 11.025, 16, 22.05 and 44.1 kHz: a tone above the range
            should come out as sung in every frame, the top note on its note.
  speech    measure-pitch.py's four espeak-ng voices (`espeak-ng -v VOICE -p PITCH -s 150 -w OUT
            TEXT`), resampled as phrase-ranges resamples the phrase to its eight rates, under every
            range, chromatic, read in phrase-ranges' windows against the semitone nearest the sung
            pitch; a window is off beyond 10 cents. Only steady windows in voiced stretches count
            (see below), and of those the ones sung within what the range reads: from a semitone
            below its lowest pitch to a semitone above its highest (short-periods.py's RANGES). A
            voice is not rendered under a range that reads none of its windows.
  above-range
            above-range.py's tones (from just above each range's highest voice to 0.45 of the
            rate, and its half-sample periods there), its three kinds, steady, as it makes them
            (1.5 s without fades), at 8, 16 and 44.1 kHz: each hop of the output should lie as
            sung (within the input's pitch in that hop) or on the note nearest the input; its
            distance is the smaller of the two.
  short-periods
            short-periods.py's tones in its reduced form (`--every 10 --onsets 0,256`: every
            period the range reads up to 16 samples, a sample apart), its three kinds as it makes
            them (1 s without fades after the onset's silence), at 8 to 22.05 kHz, those within
            5 cents of a midpoint left out (the midpoint family holds them): each hop of the output
            should lie on the note nearest the input in that hop.

The tones are read in hops of 20 ms (or two and a half periods, where those are longer) from 60 ms
after the onset to 40 ms before the end: the clean ones from the rising zero crossings of their
fundamental (each signal low-passed at 1.5 times the note first), those in noise by the loudest
peak within a semitone of the fundamental in a Hann window of 40 ms (or six periods) about the hop,
zero-padded 16 times and placed by a parabola through the logarithms, input and output in the same
windows. A frame is off where it lies more than 5 cents from what it should be: the note, the held
note, or the input's pitch in that window. The phrase is read in windows of 64 ms, 16 ms apart, at
the loudest harmonic within a semitone of the note's first eight, from 60 ms after each note's start
to 60 ms before its end.

Speech leaves and enters voicing constantly, so its windows are chosen from the input alone, the
same for every build and range. measure-pitch.py's tracker (aubio's yin over 4096 frames at 44.1
kHz, a running median of five) reads the 44.1 kHz input, and its voiced runs are measure-pitch.py's
(the frame and three on either side within eight semitones of the voice's median). A window counts
where every tracker frame from 20 ms before it to 20 ms after it lies inside a voiced run, and where
the sung pitch in it and in the windows a hop before and after it lies nearest one semitone, each
reading at least 10 cents from a midpoint: the voice stays on one note across the window. The sung
pitch is read as the phrase's (the loudest of the first eight harmonics) near the median of the
tracker's readings within the window. The speech inputs are made once a run (espeak-ng's output
may differ from run to run and between machines) in a folder the script prints and keeps; --speech
DIR makes them there where missing and otherwise reads them again, so that later runs read the same
input. The tones above the range and of short periods are read from their fundamental's zero
crossings, as the clean tones above.

Each build is NAME=PATH (PATH a cantorel-host, which loads the bundle built beside it). Per family
and build it prints the renders, the frames and the frames off, the renders whose median lies off,
and for the vibrato the largest 95th percentile; then the renders of each family worse in a later
build than in the first. With --csv FILE it writes one line per render and build.

Then it compares window by window: every frame (hop or window, as each family reads it, the builds'
frames paired by their start) in which the new build (--new, the last build by default) lies further
from what it should be than the best of the other builds in that frame by more than --margin cents
(2 by default), signal by signal, with
the commands that make the signal and render it. A tone's input is made again by this script with
--make SIGNAL OUT (SIGNAL as the list names it; --noise-seed N makes the noise family's with
another seed). A speech signal's command copies the input the run read from its folder; --make
makes a speech input anew, which may differ from the one read.

A singer's line is sung once a run and read by every build. --only WORDS keeps the renders whose
signal's name (as the list names it: `upper-44100-69,64,69-+0-a-v0`) holds each of the words, given
with spaces between them.

Needs python3, numpy and sox; the speech family also espeak-ng and aubio-tools. Usage:

  low-rates-and-noise.py --sing build/release/tools/tarvo-sing-note [--families LIST] [--jobs N]
      [--csv FILE] [--list N] [--new NAME] [--margin CENTS] [--noise-seed N] [--speech DIR]
      [--only WORDS] NAME=CANTOREL-HOST [NAME=CANTOREL-HOST ...]
  low-rates-and-noise.py --make SIGNAL OUT.wav [--noise-seed N]
"""

import argparse
import csv
import importlib.util
import math
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading
from collections import namedtuple
from concurrent.futures import ThreadPoolExecutor

import numpy as np

from tonefiles import pitch_every_hop, read_wav, write_wav
import vowels

HERE = os.path.dirname(os.path.abspath(__file__))
PHRASE = os.path.join(HERE, "..", "..", "examples", "vocal-phrase.wav")
_NEIGHBOURS = {}  # file name: module


def neighbour(file_name):
    """The module of the script `file_name` beside this one, loaded once (the names hold hyphens)."""
    if file_name not in _NEIGHBOURS:
        spec = importlib.util.spec_from_file_location(file_name[:-3].replace("-", "_"), os.path.join(HERE, file_name))
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        _NEIGHBOURS[file_name] = module
    return _NEIGHBOURS[file_name]


above_range = neighbour("above-range.py")
short_periods = neighbour("short-periods.py")
measure_pitch = neighbour("measure-pitch.py")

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
NOISE_UNDER_DB, DEFAULT_NOISE_SEED = 10.0, 7
NOISE_SEED = DEFAULT_NOISE_SEED  # the noise family's, as --noise-seed sets it
C_MAJOR = [0, 2, 4, 5, 7, 9, 11]
# The phrase under every range, window by window (`phrase-ranges`): its rates, its windows and hops
# (seconds), how far from a midpoint a sung window must lie to be read, and how far from the
# semitone a window lies off (cents).
PHRASE_RATES = [8000, 11025, 12000, 16000, 22050, 32000, 44100, 48000]
PHRASE_WINDOW, PHRASE_HOP = 0.04, 0.02
PHRASE_MIDPOINT, PHRASE_NEAR = 10.0, 10.0
# The tones above each range (`above-range`): above-range.py's tones at these rates, steady.
ABOVE_RATES = [8000, 16000, 44100]
# The short periods (`short-periods`): short-periods.py's reduced sweep, every tenth period (a
# sample apart) after no silence and after 256 samples.
SHORT_EVERY, SHORT_ONSETS = 10, (0, 256)
# The singer on each range's lowest octave (`lowest-octave`): its rates, its vowels (/a/ and /o/, their
# second harmonic leading near the bottom of the upper ranges, and /u/, its fundamental leading
# there), and how far from the note a window lies off (cents).
LOWEST_OCTAVE_RATES = [16000, 22050, 44100, 48000]
LOWEST_OCTAVE_VOWELS = ["a", "o", "u"]
LOWEST_OCTAVE_NEAR = 10.0
# The singer's legato lines (`legato`): their rates, the intervals each range's lowest and highest
# three notes are reached from (semitones: a minor third, a fourth, a fifth, an octave), detunes and
# vibratos (cents), each note's length (seconds), the steady part of each note read (seconds after
# its start, past the singer's glide, and before its end), and how far from the note a window lies
# off (cents).
LEGATO_RATES = [8000, 11025, 16000, 22050, 32000, 44100, 48000]
LEGATO_INTERVALS = [3, 5, 7, 12]
LEGATO_DETUNES = [0, 20, -20]
LEGATO_VIBRATOS = [0, 15]
LEGATO_SECONDS = 0.6
LEGATO_SKIP_START, LEGATO_SKIP_END = 0.1, 0.06
LEGATO_NEAR = 10.0
# How many times a legato window is zero-padded (vowels.py pads 16 times): a window of four periods
# of the lowest notes is thousands of samples long, and its transform padded 16 times took most of
# the family's time; the parabola through the peak places a pitch padded 4 times within a cent of
# the same padded 16 times (0.6 cents at most on "Lower Register"'s E0 and on F#4 after F#5 under
# "Upper Register"), far inside the 10 cents beyond which a window is off.
LEGATO_PAD = 4
# Speech (`speech`): how far before and after a window (seconds) the tracker's frames must lie inside
# a voiced run for the window to count.
SPEECH_AROUND = 0.02
# How much further from its target a window of the new build must lie than the best older build's
# to be listed, cents (--margin).
MARGIN = 2.0

# One render of one build: its family, its signal, the frames read and those off, the median and the
# 95th percentile of the frames' distance (cents) from what they should be, and each frame's start
# (seconds) with its distance, for the comparison window by window.
Result = namedtuple("Result", "family signal frames off median p95 windows", defaults=((),))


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
    """The pitch (Hz) of each hop of `x` after `onset` samples, from its fundamental's zero crossings,
    and each hop's start, seconds."""
    hop = hop_samples(rate, hertz)
    per_sample = pitch_every_hop(fundamental(x, rate, hertz)[onset:], hop)
    first = int(math.ceil(SKIP_START * rate / hop))
    last = len(per_sample) - int(math.ceil(SKIP_END * rate / hop))
    return per_sample[first:last] * rate, (onset + hop * np.arange(first, max(first, last))) / rate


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
    """The pitch (Hz) near `hertz` in windows about each hop, as clean_hops steps, and each hop's
    start, seconds."""
    hop = hop_samples(rate, hertz)
    length = max(int(NOISE_WINDOW * rate), int(6 * rate / hertz))
    first = int(math.ceil(SKIP_START * rate / hop))
    last = (len(x) - int(SKIP_END * rate)) // hop
    found = []
    for k in range(first, last):
        middle = k * hop + hop // 2
        start = max(0, middle - length // 2)
        found.append(peak_near(x[start:start + length], rate, hertz))
    return np.array(found), hop * np.arange(first, max(first, last)) / rate


def cents(a, b):
    with np.errstate(divide="ignore", invalid="ignore"):
        return 1200 * np.log2(np.asarray(a, dtype=np.float64) / b)


def summary(family, signal, distance, times, near=NEAR):
    distance = np.asarray(distance, dtype=np.float64)
    finite = np.abs(distance[np.isfinite(distance)])
    median = float(np.median(distance[np.isfinite(distance)])) if len(finite) else math.inf
    p95 = float(np.percentile(finite, 95)) if len(finite) == len(distance) and len(finite) else math.inf
    return Result(family, signal, len(distance), int(np.sum(~(np.abs(distance) <= near))), median, p95,
                  tuple(zip((float(t) for t in times), (float(d) for d in distance))))


def render_command(host, src, dst, source_index, scale=0, key=None):
    command = [host, "render", src, dst, "--set", "CrPi=On", "--set", f"PiRa={source_index}", "--set", "CrTm=0",
               "--element", f"currentScaleIndex={scale}"]
    return command + (["--set", f"key={key}"] if key else [])


def render(host, src, dst, source_index, scale=0, key=None):
    done = subprocess.run(render_command(host, src, dst, source_index, scale, key), capture_output=True)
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


def vibrato_signal(family, case):
    name, index, rate, note, kind = case
    return f"{name.split()[0]} {rate} MIDI {note} {kind}"


def make_vibrato(family, case, src):
    name, index, rate, note, kind = case
    write_wav(src, rate, tone(rate, midi_hz(note), KINDS[kind], 20.0 if family == "f4" else 30.0))


def measure_vibrato(host, work, family, case):
    name, index, rate, note, kind = case
    _, y = render_tone(host, work, family, case)
    heard, times = clean_hops(y, rate, midi_hz(note), 0)
    return summary(family, vibrato_signal(family, case), cents(heard, midi_hz(note)), times)


def midpoint_cases():
    # Beside the family, two tones a hair off a midpoint: E6 - 50 cents as 1280.78 Hz, and
    # 452.98 Hz (A4 + 50.3 cents) after 10 samples of silence.
    return [("midpoint", (name, index, rate, note, kind, onset, midi_hz(note + 0.5 + off / 100)))
            for rate in LOW_RATES for name, index, bottom, top in RANGES for note in range(bottom, top + 1)
            if rate / midi_hz(note + 0.5) < SHORT_PERIOD for kind in ("sine", "six") for onset in (0, 10)
            for off in MIDPOINT_OFFSETS] + [
        ("midpoint", ("Normal (D2 - E6)", 0, 8000, 87, "sine", 0, 1280.78)),
        ("midpoint", ("Normal (D2 - E6)", 0, 8000, 69, "six", 10, 452.98))]


def midpoint_signal(family, case):
    name, index, rate, note, kind, onset, hertz = case
    return f"{name.split()[0]} {rate} {hertz:.3f} Hz {kind} @{onset}"


def make_midpoint(family, case, src):
    name, index, rate, note, kind, onset, hertz = case
    write_wav(src, rate, np.concatenate([np.zeros(onset), tone(rate, hertz, KINDS[kind])]))


def measure_midpoint(host, work, family, case):
    name, index, rate, note, kind, onset, hertz = case
    _, y = render_tone(host, work, family, case)
    heard, times = clean_hops(y, rate, hertz * 2 ** (1 / 24), onset)
    heard = cents(heard, midi_hz(note))
    held = 100.0 * np.round(np.median(heard[np.isfinite(heard)]) / 100.0) if np.any(np.isfinite(heard)) else 0.0
    return summary(family, midpoint_signal(family, case), heard - held, times)


def vowel_cases():
    cases = []
    for name, index, bottom, top in RANGES:
        if name.split()[0] in ("Normal", "Female", "Upper"):
            cases += [("vowel", (name, index, rate, note, detune, "i")) for rate in (8000, 11025, 12000, 16000, 22050)
                      for note in (top - 1, top) for detune in (30, -30)]
    return cases


def lowest_octave_cases():
    return [("lowest-octave", (name, index, rate, note, detune, vowel)) for name, index, bottom, top in RANGES
            for rate in LOWEST_OCTAVE_RATES for note in range(bottom, bottom + 13) for detune in (20, -20)
            for vowel in LOWEST_OCTAVE_VOWELS]


def vowel_signal(family, case):
    name, index, rate, note, detune, vowel = case
    return f"{name.split()[0].lower()}-{rate}-{note}-{detune:+d}-{vowel}"


def vowel_command(case, sing, src):
    name, index, rate, note, detune, vowel = case
    return [sing, str(rate), str(note), str(detune), vowel, src, str(vowels.SECONDS)]


def measure_vowel(host, work, family, case, sing):
    """The singer's vowel held on its note, read as vowels.py reads it: each window's distance (cents)
    from the note; off beyond 5 cents in the `vowel` family, beyond 10 in `lowest-octave`."""
    args = argparse.Namespace(host=host, sing=sing, bundle=None)
    _, signal, median, _, _, distances = vowels.measure(args, work, case)
    times = [vowels.LEAD_IN + vowels.SKIP + k * vowels.HOP for k in range(len(distances))]
    near = LOWEST_OCTAVE_NEAR if family == "lowest-octave" else vowels.NEAR
    beyond = sum(1 for d in distances if not abs(d) <= near)
    return Result(family, signal, len(distances), beyond, median, math.nan, tuple(zip(times, distances)))


def legato_cases():
    cases = []
    for name, index, bottom, top in RANGES:
        ends = [(note, 1) for note in range(bottom, bottom + 3)] + [(note, -1) for note in range(top - 2, top + 1)]
        for note, side in ends:
            for interval in LEGATO_INTERVALS:
                line = (note + side * interval, note, note + side * interval)
                cases += [("legato", (name, index, rate, line, detune, vowel, vibrato)) for rate in LEGATO_RATES
                          for vowel in vowels.VOWELS for detune in LEGATO_DETUNES for vibrato in LEGATO_VIBRATOS]
    return cases


def legato_signal(family, case):
    name, index, rate, line, detune, vowel, vibrato = case
    return f"{name.split()[0].lower()}-{rate}-{','.join(map(str, line))}-{detune:+d}-{vowel}-v{vibrato}"


def legato_command(case, sing, src):
    name, index, rate, line, detune, vowel, vibrato = case
    return [sing, str(rate), ",".join(map(str, line)), str(detune), vowel, src, str(LEGATO_SECONDS), str(vibrato)]


class SharedInputs:
    """Inputs that every build reads, made once a run in a folder of their own and removed once the
    last build has read them: a singer's line is the same for every build, and the family's inputs
    together would fill gigabytes."""

    def __init__(self, folder, readers):
        self.folder, self.readers = folder, readers
        self.lock = threading.Lock()
        self.entries = {}  # file name: [its lock, the builds that have not read it yet]

    def take(self, name, make):
        """The path of the input `name`, made by make(path) where no build has made it yet."""
        with self.lock:
            entry = self.entries.setdefault(name, [threading.Lock(), self.readers])
        path = os.path.join(self.folder, name)
        with entry[0]:
            if not os.path.exists(path):
                make(path)
        return path

    def done(self, name):
        """A build has read the input `name`: the last removes it."""
        with self.lock:
            entry = self.entries[name]
            entry[1] -= 1
            last = entry[1] == 0
        if last:
            os.remove(os.path.join(self.folder, name))


def measure_legato(host, work, family, case, sing, inputs):
    """Every steady note of the singer's line: in windows of PHRASE_WINDOW (or four periods) every
    PHRASE_HOP from LEGATO_SKIP_START into the note to LEGATO_SKIP_END before its end, each window's
    distance (cents) from the note, read as vowels.py reads it. A window is off beyond LEGATO_NEAR."""
    name, index, rate, line, detune, vowel, vibrato = case
    signal = legato_signal(family, case)
    src = inputs.take(signal + ".wav",
                      lambda path: subprocess.run(legato_command(case, sing, path), check=True, capture_output=True))
    try:
        y = render(host, src, os.path.join(work, "out.wav"), index)
    finally:
        inputs.done(signal + ".wav")
    times, distances = [], []
    for k, note in enumerate(line):
        hertz = midi_hz(note)
        length, step = max(int(PHRASE_WINDOW * rate), int(4 * rate / hertz)), int(PHRASE_HOP * rate)
        start = vowels.LEAD_IN + k * LEGATO_SECONDS
        at = int((start + LEGATO_SKIP_START) * rate)
        while at + length <= int((start + LEGATO_SECONDS - LEGATO_SKIP_END) * rate):
            heard = vowels.pitch_in(y[at:at + length], rate, hertz, LEGATO_PAD)
            times.append(at / rate)
            distances.append(1200 * math.log2(heard / hertz) if heard > 0 else math.inf)
            at += step
    return summary(family, signal, distances, times, LEGATO_NEAR)


def phrase_cases():
    return [("phrase", (rate,)) for rate in LOW_RATES]


def phrase_command(case, src):
    """The phrase at the case's rate: the `phrase` family's resampling, or the issue's, 16-bit with
    sox's very high quality rate, for `phrase-ranges`."""
    if len(case) == 1:
        return ["sox", "-D", PHRASE, "-r", str(case[0]), src]
    return resample_command(PHRASE, case[0], src)


def resample_command(source, rate, dst):
    """`source` at `rate` in `dst`: 16-bit, sox's very high quality rate, undithered."""
    return ["sox", "-D", source, "-b", "16", dst, "rate", "-v", str(rate)]


def measure_phrase(host, work, family, case, generator):
    (rate,) = case
    src = os.path.join(work, f"phrase-{rate}.wav")
    subprocess.run(phrase_command(case, src), check=True, capture_output=True)
    y = render(host, src, src[:-4] + "-out.wav", 0, scale=1, key="C")
    x = read_wav(src)
    medians, windows = [], []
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
                windows.append((at / rate, heard[-1]))
            at += step
        if heard:
            medians.append(float(np.median(heard)))
    signal = phrase_signal(family, case)
    distance = np.array(medians)
    return Result(family, signal, len(distance), int(np.sum(~(distance <= NEAR))), float(np.median(distance)),
                  float(np.max(distance)), tuple(windows))


def phrase_ranges_cases():
    return [("phrase-ranges", (rate, name, index, bottom, top)) for rate in PHRASE_RATES
            for name, index, bottom, top in RANGES]


def measure_phrase_ranges(host, work, family, case, generator):
    """The phrase's notes that the range holds, chromatic: in windows of PHRASE_WINDOW every
    PHRASE_HOP from 60 ms into each note to 60 ms before its end, each window's distance (cents)
    from the semitone nearest the sung pitch there (read as the output is); windows sung within
    PHRASE_MIDPOINT of a midpoint are left out, either note being right there. A window is off
    beyond PHRASE_NEAR."""
    rate, name, index, bottom, top = case
    src = os.path.join(work, f"phrase-{rate}-{index}.wav")
    subprocess.run(phrase_command(case, src), check=True, capture_output=True)
    y = render(host, src, src[:-4] + "-out.wav", index)
    x = read_wav(src)
    times, distances = [], []
    length, step = int(PHRASE_WINDOW * rate), int(PHRASE_HOP * rate)
    for note, start, end in notes_of_phrase(generator):
        if not bottom <= note_midi(note) <= top:
            continue
        at = int((start + 0.06) * rate)
        while at + length <= int((end - 0.06) * rate):
            sung = vowels.pitch_in(x[at:at + length], rate, note_hz(note))
            distance = from_semitone(y[at:at + length], rate, sung) if sung > 0 else None
            if distance is not None:
                times.append(at / rate)
                distances.append(distance)
            at += step
    return summary(family, phrase_signal(family, case), distances, times, PHRASE_NEAR)


def from_semitone(window, rate, sung):
    """The distance (cents) of `window` of the output from the semitone nearest `sung` (Hz), the
    input's pitch in that window; None where `sung` lies within PHRASE_MIDPOINT of a midpoint."""
    above_a = 1200 * math.log2(sung / 440.0)
    if abs(abs(above_a - 100 * round(above_a / 100)) - 50) < PHRASE_MIDPOINT:
        return None
    goal = 440.0 * 2 ** (round(above_a / 100) / 12)
    out = vowels.pitch_in(window, rate, goal)
    return 1200 * math.log2(out / goal) if out > 0 else math.inf


def note_midi(name):
    """The MIDI number of a note's name (C4 is 60)."""
    pitch_class = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"].index(name[:-1])
    return 12 * (int(name[-1]) + 1) + pitch_class


def note_hz(name):
    """The pitch of a note's name, Hz."""
    return midi_hz(note_midi(name))


def nearest_in_scale(hertz):
    x = 12 * math.log2(hertz / 440.0) + 9  # semitones above C
    octave = math.floor(x / 12)
    notes = [12 * (octave + k) + d for k in (-1, 0, 1, 2) for d in C_MAJOR]
    best = min(notes, key=lambda n: abs(n - x))
    return 440.0 * 2 ** ((best - 9) / 12)


_NOTES = {}


def notes_of_phrase(generator):
    if generator not in _NOTES:
        _NOTES[generator] = neighbour("measure-phrase.py").notes_of_phrase(generator)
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


def noise_signal(family, case):
    name, index, rate, top, above, cents_over, kind = case
    return f"{name.split()[0]} {rate} MIDI {top}+{above}{cents_over:+d} {kind}"


def make_noise(family, case, src):
    name, index, rate, top, above, cents_over, kind = case
    x = tone(rate, midi_hz(top + above + cents_over / 100), KINDS[kind])
    noise = np.random.default_rng(NOISE_SEED).standard_normal(len(x))
    write_wav(src, rate, x + noise * np.sqrt(np.mean(x ** 2) / np.mean(noise ** 2) / 10 ** (NOISE_UNDER_DB / 10)))


def measure_noise(host, work, family, case):
    name, index, rate, top, above, cents_over, kind = case
    signal, hertz = noise_signal(family, case), midi_hz(top + above + cents_over / 100)
    x, y = render_tone(host, work, family, case)
    out, times = noisy_hops(y, rate, hertz)
    if above == 0:
        return summary(family, signal, cents(out, midi_hz(top)), times)
    return summary(family, signal, cents(out, noisy_hops(x, rate, hertz)[0]), times)


def nearest_semitone(hertz):
    """The equal-tempered note (A 440 Hz) nearest each of `hertz`, Hz; 0 where it is 0."""
    with np.errstate(divide="ignore", invalid="ignore"):
        return 440.0 * 2 ** (np.round(12 * np.log2(np.asarray(hertz, dtype=np.float64) / 440.0)) / 12)


def render_tone(host, work, family, case):
    """Makes a tone family's input in `work` and renders it under the case's range (its second
    field): the input and the output."""
    signal_of, make = TONES[family]
    src = os.path.join(work, signal_of(family, case).replace(" ", "-") + ".wav")
    make(family, case, src)
    return read_wav(src), render(host, src, src[:-4] + "-out.wav", case[1])


def above_range_cases():
    return [("above-range", (name, index, rate, hertz, kind)) for index, (name, high) in enumerate(above_range.RANGES)
            for rate in ABOVE_RATES for hertz in above_range.frequencies(high, rate) for kind, _ in above_range.KINDS]


def above_range_signal(family, case):
    name, index, rate, hertz, kind = case
    return f"{name.split()[0]} {rate} above {hertz} Hz {kind}"


def make_above_range(family, case, src):
    name, index, rate, hertz, kind = case
    write_wav(src, rate, above_range.tone(rate, hertz, dict(above_range.KINDS)[kind], 0))


def measure_above_range(host, work, family, case):
    """Each hop's distance (cents) from the input's pitch in that hop or from the note nearest it,
    whichever is smaller."""
    name, index, rate, hertz, kind = case
    x, y = render_tone(host, work, family, case)
    heard, times = clean_hops(x, rate, hertz, 0)
    out, _ = clean_hops(y, rate, hertz, 0)
    as_sung, on_note = cents(out, heard), cents(out, nearest_semitone(heard))
    with np.errstate(invalid="ignore"):
        distance = np.where(np.abs(on_note) < np.abs(as_sung), on_note, as_sung)
    return summary(family, above_range_signal(family, case), distance, times)


def short_periods_cases():
    cases = []
    for index, (name, _, high) in enumerate(short_periods.RANGES):
        for rate in short_periods.RATES:
            for period in short_periods.periods(high, rate, False, short_periods.LONGEST, SHORT_EVERY):
                above_a = 1200 * math.log2(rate / period / 440.0)
                if abs(above_a - 100 * round(above_a / 100)) <= 50 - short_periods.NEAR:
                    cases += [("short-periods", (name, index, rate, period, kind, onset))
                              for kind in short_periods.KINDS for onset in SHORT_ONSETS]
    return cases


def short_periods_signal(family, case):
    name, index, rate, period, kind, onset = case
    return f"{name.split()[0]} {rate} period {period} {kind} @{onset}"


def make_short_periods(family, case, src):
    name, index, rate, period, kind, onset = case
    write_wav(src, rate, short_periods.tone(rate, rate / period, short_periods.KINDS[kind], onset))


def measure_short_periods(host, work, family, case):
    """Each hop's distance (cents) from the note nearest the input's pitch in that hop."""
    name, index, rate, period, kind, onset = case
    x, y = render_tone(host, work, family, case)
    heard, times = clean_hops(x, rate, rate / period, onset)
    out, _ = clean_hops(y, rate, rate / period, onset)
    return summary(family, short_periods_signal(family, case), cents(out, nearest_semitone(heard)), times)


def speech_cases():
    return [("speech", (name, index, rate, voice)) for voice, *_ in measure_pitch.SPEECH for rate in PHRASE_RATES
            for name, index, _, _ in RANGES]


def speech_signal(family, case):
    name, index, rate, voice = case
    return f"{voice} {rate} {name.split()[0]}"


def make_speech(voice, folder, rates):
    """The voice's espeak-ng speech as measure-pitch.py makes it (at espeak-ng's own 22.05 kHz) and
    resampled to each of `rates`, in `folder`; each file only where it is not there yet, and written
    whole or not at all (a run cut short leaves no part of a file to be read again)."""
    _, espeak_voice, pitch, text = next(s for s in measure_pitch.SPEECH if s[0] == voice)
    raw = os.path.join(folder, f"{voice}-espeak.wav")
    wanted = [(raw, lambda part: ["espeak-ng", "-v", espeak_voice, "-p", str(pitch), "-s", "150", "-w", part, text])]
    wanted += [(speech_path(folder, voice, rate), lambda part, rate=rate: resample_command(raw, rate, part))
               for rate in rates]
    for path, command in wanted:
        if not os.path.exists(path):
            part = path[:-4] + ".part.wav"
            subprocess.run(command(part), check=True, capture_output=True)
            os.replace(part, path)


def speech_path(folder, voice, rate):
    return os.path.join(folder, f"{voice}-{rate}.wav")


def voiced_runs(folder, voice):
    """The voice's input at 44.1 kHz read as measure-pitch.py reads speech: (seconds, Hz) a tracker
    frame, Hz 0 where the frame does not lie inside a voiced run."""
    track = measure_pitch.track_speech(speech_path(folder, voice, 44100))
    return measure_pitch.inside_voiced_runs(track, *measure_pitch.voice_band(track))


def speech_windows(folder, voice, rate, runs):
    """(first sample, sung Hz) of each window of the voice's input at `rate` that counts: its tracker
    frames and those within SPEECH_AROUND before and after it lie inside a voiced run, and the sung
    pitch there and in the windows a hop before and after it (which overlap it by half) lies nearest
    one semitone, each at least PHRASE_MIDPOINT from a midpoint. The sung pitch is read by
    vowels.pitch_in near the median of the tracker's readings within the window."""
    x = read_wav(speech_path(folder, voice, rate))
    times, hertz = np.array([t for t, _ in runs]), np.array([h for _, h in runs])
    length, step = int(PHRASE_WINDOW * rate), int(PHRASE_HOP * rate)
    starts = list(range(0, len(x) - length + 1, step))
    sung, voiced = [], []
    for at in starts:
        inside = (times >= at / rate) & (times <= at / rate + PHRASE_WINDOW)
        around = (times >= at / rate - SPEECH_AROUND) & (times <= at / rate + PHRASE_WINDOW + SPEECH_AROUND)
        voiced.append(bool(np.any(inside) and np.all(hertz[around] > 0)))
        read = np.any(inside) and np.all(hertz[inside] > 0)
        sung.append(vowels.pitch_in(x[at:at + length], rate, float(np.median(hertz[inside]))) if read else 0.0)
    with np.errstate(divide="ignore", invalid="ignore"):
        semitones = 12 * np.log2(np.array(sung) / 440.0)
        off_midpoint = np.abs(np.abs(semitones - np.round(semitones)) - 0.5) >= PHRASE_MIDPOINT / 100
    steady = np.isfinite(semitones) & off_midpoint
    note = np.round(np.where(np.isfinite(semitones), semitones, 0))
    return [(starts[k], sung[k]) for k in range(1, len(starts) - 1)
            if voiced[k] and all(steady[k - 1:k + 2]) and note[k - 1] == note[k] == note[k + 1]]


def prepare_speech(args, pool):
    """Makes the speech inputs once in args.speech (a new folder under --work by default) and reads
    the windows that count in each: {(voice, rate): (path, windows)}."""
    missing = [tool for tool in ("espeak-ng", "aubiopitch", "sox") if not shutil.which(tool)]
    if missing:
        raise SystemExit(f"low-rates-and-noise: the speech family needs {', '.join(missing)}"
                         " (espeak-ng, aubio-tools and sox; or leave speech out of --families)")
    args.speech = args.speech or tempfile.mkdtemp(prefix="speech-", dir=args.work)
    os.makedirs(args.speech, exist_ok=True)
    voices = [voice for voice, *_ in measure_pitch.SPEECH]
    list(pool.map(lambda voice: make_speech(voice, args.speech, PHRASE_RATES), voices))
    runs = dict(zip(voices, pool.map(lambda voice: voiced_runs(args.speech, voice), voices)))
    keys = [(voice, rate) for voice in voices for rate in PHRASE_RATES]
    windows = pool.map(lambda key: speech_windows(args.speech, key[0], key[1], runs[key[0]]), keys)
    return {key: (speech_path(args.speech, *key), found) for key, found in zip(keys, windows)}


def range_reads(index, hertz):
    """Whether the range `index` reads `hertz`: from a semitone below its lowest pitch to a semitone
    above its highest."""
    _, lowest, highest = short_periods.RANGES[index]
    return lowest * 2 ** (-1 / 12) <= hertz <= highest * 2 ** (1 / 12)


def speech_in_range(speech, case):
    """Whether any counted window of the case's input is sung within what its range reads."""
    name, index, rate, voice = case
    return any(range_reads(index, sung) for _, sung in speech[(voice, rate)][1])


def measure_speech(host, work, family, case, speech):
    """The counted windows in which the sung pitch lies within what the range reads: each window's
    distance (cents) from the semitone nearest the sung pitch, as phrase-ranges reads it."""
    name, index, rate, voice = case
    src, windows = speech[(voice, rate)]
    y = render(host, src, os.path.join(work, f"{voice}-{rate}-{index}-out.wav"), index)
    length = int(PHRASE_WINDOW * rate)
    times, distances = [], []
    for at, sung in windows:
        distance = from_semitone(y[at:at + length], rate, sung) if range_reads(index, sung) else None
        if distance is not None:
            times.append(at / rate)
            distances.append(distance)
    return summary(family, speech_signal(family, case), distances, times, PHRASE_NEAR)


FAMILIES = {
    "vibrato": (vibrato_cases, measure_vibrato),
    "f4": (f4_cases, measure_vibrato),
    "midpoint": (midpoint_cases, measure_midpoint),
    "vowel": (vowel_cases, measure_vowel),
    "lowest-octave": (lowest_octave_cases, measure_vowel),
    "legato": (legato_cases, measure_legato),
    "phrase": (phrase_cases, measure_phrase),
    "phrase-ranges": (phrase_ranges_cases, measure_phrase_ranges),
    "noise": (noise_cases, measure_noise),
    "speech": (speech_cases, measure_speech),
    "above-range": (above_range_cases, measure_above_range),
    "short-periods": (short_periods_cases, measure_short_periods),
}
# The tones' makers and names, for --make and for the commands the comparison lists.
TONES = {"vibrato": (vibrato_signal, make_vibrato), "f4": (vibrato_signal, make_vibrato),
         "midpoint": (midpoint_signal, make_midpoint), "noise": (noise_signal, make_noise),
         "above-range": (above_range_signal, make_above_range),
         "short-periods": (short_periods_signal, make_short_periods)}


def phrase_signal(family, case):
    if family == "phrase":
        return f"phrase {case[0]}"
    rate, name, index, bottom, top = case
    return f"phrase {rate} {name.split()[0]}"


# Each family's signal names, as its results and the comparison give them.
SIGNALS = dict({family: signal_of for family, (signal_of, _) in TONES.items()}, **{
    "vowel": vowel_signal, "lowest-octave": vowel_signal, "legato": legato_signal, "phrase": phrase_signal,
    "phrase-ranges": phrase_signal, "speech": speech_signal})


def run(args, build, host, family, case):
    with tempfile.TemporaryDirectory(dir=args.work) as work:
        measure = FAMILIES[family][1]
        if family in ("vowel", "lowest-octave"):
            return build, measure(host, work, family, case, args.sing)
        if family == "legato":
            return build, measure(host, work, family, case, args.sing, args.shared_inputs)
        if family == "speech":
            return build, measure(host, work, family, case, args.speech_inputs)
        if family.startswith("phrase"):
            return build, measure(host, work, family, case, args.generator)
        return build, measure(host, work, family, case)


def commands(args, family, case):
    """The shell commands that make a case's input (in.wav) and render it (out.wav)."""
    if family in TONES:
        make = [sys.argv[0], "--make", TONES[family][0](family, case), "in.wav"]
        if family == "noise" and NOISE_SEED != DEFAULT_NOISE_SEED:
            make += ["--noise-seed", str(NOISE_SEED)]
    elif family in ("vowel", "lowest-octave"):
        make = vowel_command(case, args.sing, "in.wav")
    elif family == "legato":
        make = legato_command(case, args.sing, "in.wav")
    elif family == "speech":
        make = ["cp", args.speech_inputs[(case[3], case[2])][0], "in.wav"]
    else:
        make = phrase_command(case, "in.wav")
    if family == "phrase":
        index, scale, key = 0, 1, "C"
    else:
        index, scale, key = case[2] if family == "phrase-ranges" else case[1], 0, None
    render = render_command("cantorel-host", "in.wav", "out.wav", index, scale, key)
    return " ".join(shlex.quote(w) for w in make) + " && " + " ".join(render)


def window_losses(results, new, olds, margin):
    """Each window in which the build `new` lies further from its target than the best of `olds` in
    that window by more than `margin` cents: (family, signal, start s, new cents, best older cents,
    that build's name), signal by signal. Windows are paired by their start: a window an older build
    does not hold is compared with none."""
    by = {(b, r.family, r.signal): r for b, r in results}
    losses = []
    for (b, family, signal), r in by.items():
        older = [(o, window_times(by[(o, family, signal)])) for o in olds if (o, family, signal) in by]
        if b != new or not older:
            continue
        for at, distance in r.windows:
            best = min(((abs(windows[time_key(at)]), name) for name, windows in older if time_key(at) in windows),
                       default=None)
            if best is not None and abs(distance) > best[0] + margin:
                losses.append((family, signal, at, distance, best[0], best[1]))
    return losses


def time_key(seconds):
    """A window's start as the key two builds' windows are paired by: to the microsecond, well within
    a sample at every rate the families render."""
    return round(seconds * 1e6)


def window_times(result):
    """A render's windows by their start: {time_key: cents}."""
    return {time_key(at): distance for at, distance in result.windows}


def make_signal(args):
    """Writes the input of the signal named args.make[0] (as the comparison names it) to args.make[1]."""
    name, path = args.make
    for family, (signal_of, make) in TONES.items():
        for _, case in FAMILIES[family][0]():
            if signal_of(family, case) == name:
                make(family, case, path)
                return 0
    for _, (_, _, rate, voice) in speech_cases():
        if name.startswith(f"{voice} {rate} "):
            with tempfile.TemporaryDirectory() as folder:
                make_speech(voice, folder, [rate])
                shutil.copyfile(speech_path(folder, voice, rate), path)
            print(f"low-rates-and-noise: {name!r} made anew; espeak-ng's output may differ from run to run and"
                  " between machines, so it may not be the input the list was read from", file=sys.stderr)
            return 0
    print(f"low-rates-and-noise: no tone is named {name!r}", file=sys.stderr)
    return 2


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("builds", nargs="*", metavar="NAME=CANTOREL-HOST")
    parser.add_argument("--sing", help="tarvo-sing-note, for the vowels")
    parser.add_argument("--generator", default=None,
                        help="tarvo-make-example-phrase, for the phrase's notes (default: beside --sing)")
    parser.add_argument("--families", default=",".join(FAMILIES), help="comma-separated families")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--csv", default=None, help="writes one line per render and build here")
    parser.add_argument("--list", type=int, default=20, help="renders worse than in the first build listed per family")
    parser.add_argument("--work", default=None, help="folder for the scratch files")
    parser.add_argument("--new", default=None,
                        help="the build compared window by window with the best of the others (default: the last)")
    parser.add_argument("--margin", type=float, default=MARGIN, help="cents; see the docstring")
    parser.add_argument("--noise-seed", type=int, default=DEFAULT_NOISE_SEED, help="the noise family's seed")
    parser.add_argument("--make", nargs=2, metavar=("SIGNAL", "OUT"), help="only writes a tone's input")
    parser.add_argument("--only", default="", metavar="WORDS",
                        help="only the signals whose name holds each of these words, given with spaces between them")
    parser.add_argument("--speech", default=None, metavar="DIR",
                        help="folder of the speech inputs: made there where missing, else read again (default: a new"
                             " folder under --work, kept)")
    args = parser.parse_args()
    if not args.make and (not args.builds or not args.sing):
        parser.error("builds and --sing are needed to render")
    return args


def render_all(args, builds, families):
    """Every case of `families` through every build: the jobs (build, host, family, case) and, in their
    order, each one's (build, Result)."""
    jobs = [(name, host, family, case) for family in families for _, case in FAMILIES[family][0]()
            if all(word in SIGNALS[family](family, case) for word in args.only.split()) for name, host in builds]
    args.shared_inputs = SharedInputs(tempfile.mkdtemp(prefix="inputs-", dir=args.work), len(builds))
    with ThreadPoolExecutor(args.jobs) as pool:
        if "speech" in families:
            args.speech_inputs = prepare_speech(args, pool)
            print(f"speech inputs (espeak-ng's, read again with --speech): {args.speech}")
            jobs = [j for j in jobs if j[2] != "speech" or speech_in_range(args.speech_inputs, j[3])]
        results = list(pool.map(lambda j: run(args, j[0], j[1], j[2], j[3]), jobs))
    os.rmdir(args.shared_inputs.folder)
    return jobs, results


def write_csv(path, results):
    with open(path, "w", newline="") as f:
        out = csv.writer(f)
        out.writerow(["build", "family", "signal", "frames", "off", "median", "p95"])
        for build, r in results:
            out.writerow([build, r.family, r.signal, r.frames, r.off, f"{r.median:.2f}", f"{r.p95:.2f}"])


def print_counts(results, names, families):
    """Per family and build: the frames off and the renders whose median lies off (the phrase: each
    rate's median, cents; the vibrato also its largest 95th percentile)."""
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


def print_worse(results, names, families, limit):
    """Per family, each later build against the first: the renders with fewer frames off, and up to
    `limit` of those with more (or whose median went off)."""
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
            for a, b in sorted(worse, key=lambda p: p[0].off - p[1].off)[:limit]:
                print(f"  {b.signal}: {a.off} -> {b.off} of {b.frames} frames off,"
                      f" median {a.median:+.2f} -> {b.median:+.2f} c")


def print_window_losses(args, jobs, results, names):
    """The windows the new build loses against the best of the others, each signal with its commands."""
    new = args.new or names[-1]
    olds = [name for name in names if name != new]
    losses = window_losses(results, new, olds, args.margin)
    cases = {(family, r.signal): case for (b, r), (_, _, family, case) in zip(results, jobs) if b == new}
    print(f"windows in which {new} lies more than {args.margin:g} c further from its target than the best of"
          f" {', '.join(olds)}: {len(losses)}")
    shown = set()
    for family, signal, at, distance, best, name in losses:
        if (family, signal) not in shown:
            shown.add((family, signal))
            print(f"  {family} {signal}:  {commands(args, family, cases[(family, signal)])}")
        print(f"    {at:6.3f} s: {distance:+8.2f} c, best older {best:.2f} c ({name})")


def main():
    global NOISE_SEED
    args = parse_arguments()
    NOISE_SEED = args.noise_seed
    if args.make:
        return make_signal(args)
    args.generator = args.generator or os.path.join(os.path.dirname(args.sing), "tarvo-make-example-phrase")
    builds = [b.split("=", 1) for b in args.builds]
    families = args.families.split(",")
    jobs, results = render_all(args, builds, families)
    if args.csv:
        write_csv(args.csv, results)
    names = [name for name, _ in builds]
    print_counts(results, names, families)
    print_worse(results, names, families, args.list)
    if len(names) >= 2:
        print_window_losses(args, jobs, results, names)
    return 0


if __name__ == "__main__":
    sys.exit(main())
