#!/usr/bin/env python3
"""Measures how well the pitch-correction bay keeps voices on their notes.

For every signal of the set it renders the signal through `bayrender` (chromatic scale, correction
time 0) and, for speech, also with transposition alone at +4 and -5 semitones. An independent
tracker (aubio's `aubiopitch`, settings below) reads the pitch of the input and of every output, frame by
frame at the same hop, so the frames line up (bayrender removes the latency). Per signal it
reports:

  cents   median and 95th percentile of the corrected output's distance from the nearest note,
          cents, over the frames both tracks call voiced;
  oct     share of those frames whose corrected output lies half an octave or more from the
          input's pitch (an octave error of the engine, since correction moves by 50 cents at
          most);
  +4 / -5 share of voiced frames of the transposed output half an octave or more from the input's
          pitch times the factor, and share within 50 cents of it (on target).

Speech is tracked differently from the tones, since yinfft misreads low voices: its spectral
weighting damps partials below about 100 Hz, so a male voice (or one moved down to 60-90 Hz) is
read at a formant two or three octaves up, and sox's plain shifter and a formant-preserving
shifter scored 39-75% octave-off at -5 semitones on male speech, as bad as the shifter under
test. For speech the script therefore uses plain yin (threshold 0.15) over 4096 frames (two
periods of 21 Hz), the same for input and outputs so the frames line up, smooths each track with
a 5-frame running median (single-frame misreads go; an error lasting three frames or more stays),
and counts a frame as voiced only inside a voiced run: the input's reading and those of the three
frames on either side lie in the voice's band, so the tracker's window does not straddle an
onset or an offset. With these settings sox's shifter and the formant-preserving one score
0-1.6% octave-off on the female voices and on the male voice at +4, and 2.2-2.6% on the male
voice at -5 (the lower second male voice stays at 3-10% for them: read its figures as a
comparison with those shifters, not as absolute ones).

The tones are read by plain yin too (threshold 0.15, 2048 frames), except those of the lowest
register, whose notes reach down to 20 Hz (8192 frames): yin reads some of them at half or a quarter
of their pitch, below anything the engine can put out, so that register keeps yinfft. yinfft, for
its part, read corrected tones above about 1.1 kHz an octave low (587 Hz for D6 - 20 cents moved onto
D6) where the output's energy at half the note lies some 84 dB below the note, less than in the
in-tune render it read right.

The set: harmonic tones (partials 1/k up to 8 kHz) from the bottom note of each pitch range to its
top note at -20, 0 and +20 cents, one file per range and offset with each note held 0.6 s; the same
with the fundamental 20 dB down and with no fundamental; a 50-cent vibrato at 5.5 Hz around each
note; and speech from espeak-ng in male and female voices. Tone files report, besides the whole
file, the worst note: the largest per-note median distance from the note.

Needs python3 (standard library only), espeak-ng, aubio-tools and sox; `make measure` installs them
and builds bayrender. Usage:

  measure-pitch.py --bayrender build/release/hosts/bayrender/bayrender [--work DIR] [--only WORD]
                   [--keep-speech]
"""

import argparse
import math
import os
import random
import statistics
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 44100
HOP = 512  # aubio hop, frames: one engine block
NOTE_SECONDS = 0.6
SETTLE_SECONDS = 0.25  # of each tone note, left out of the per-note figures

# The bay's pitch ranges: name, "sourceType" value, bottom and top note (MIDI numbers). The top
# range is held to 1500 Hz by the engine, so its top note is F#6.
RANGES = [
    ("normal", "Normal (D2 - E6)", 38, 88),
    ("male", "Male (D2 - B4)", 38, 71),
    ("female", "Female (E3 - E6)", 52, 88),
    ("lower", "Lower Register (E0 - E4)", 16, 64),
    ("upper", "Upper Register (E4 - D#7)", 64, 90),
]

SPEECH = [
    # name, espeak-ng voice, pitch (0-99), text
    ("speech-male", "en-us+m3", 45,
     "The quick brown fox jumps over the lazy dog. Seven slim swans swam slowly south. "
     "How much wood would a woodchuck chuck if a woodchuck could chuck wood? "
     "We were away a year ago, and now we are home again, singing along."),
    ("speech-male2", "en+m1", 35,
     "Rain in the valley fell all evening long. Many lonely men remember the melody. "
     "Are you going to the island tomorrow morning? Only if the weather is calm."),
    ("speech-female", "en-us+f3", 55,
     "The quick brown fox jumps over the lazy dog. Seven slim swans swam slowly south. "
     "How much wood would a woodchuck chuck if a woodchuck could chuck wood? "
     "We were away a year ago, and now we are home again, singing along."),
    ("speech-female2", "en+f4", 60,
     "Rain in the valley fell all evening long. Many lonely women remember the melody. "
     "Are you going to the island tomorrow morning? Only if the weather is calm."),
]

TRANSPOSITIONS = [("+4", 400), ("-5", -500)]


def midi_hz(m):
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


def cents(a, b):
    return 1200.0 * math.log2(a / b)


def note_distance(hz):
    """Cents from the nearest equal-tempered note of A 440 Hz."""
    x = 12.0 * math.log2(hz / 440.0)
    return 100.0 * (x - round(x))


def write_wav(path, samples):
    """16-bit mono at RATE; samples within -1..1."""
    data = bytearray()
    for s in samples:
        data += struct.pack("<h", max(-32767, min(32767, int(round(s * 32767.0)))))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(data))


def tone(hz, seconds, fundamental=1.0, vibrato_cents=0.0, phase=0.0):
    """Partials k = 1.. up to 8 kHz with amplitude 1/k (the first times `fundamental`), peak 0.5.
    Returns the samples and the phase to continue from."""
    n = int(seconds * RATE)
    partials = [k for k in range(1, 400) if k * hz <= min(8000.0, 0.45 * RATE)]
    amps = [(fundamental if k == 1 else 1.0) / k for k in partials]
    # One period as a table, read at the running phase: the tone's shape never changes.
    size = 4096
    table = [sum(a * math.sin(2 * math.pi * k * i / size) for k, a in zip(partials, amps)) for i in range(size)]
    peak = max(abs(v) for v in table) or 1.0
    out = []
    for i in range(n):
        f = hz * 2.0 ** (vibrato_cents * math.sin(2 * math.pi * 5.5 * i / RATE) / 1200.0)
        phase = (phase + f / RATE) % 1.0
        p = phase * size
        j = int(p)
        a = table[j]
        b = table[(j + 1) % size]
        out.append(0.5 * (a + (b - a) * (p - j)) / peak)
    return out, phase


def tone_file(path, first, last, offset_cents, fundamental=1.0, vibrato=0.0):
    """Notes first..last, each NOTE_SECONDS; answers the list of (start seconds, note hz)."""
    samples, notes, phase = [], [], 0.0
    for m in range(first, last + 1):
        hz = midi_hz(m) * 2.0 ** (offset_cents / 1200.0)
        notes.append((len(samples) / RATE, midi_hz(m), hz))
        part, phase = tone(hz, NOTE_SECONDS, fundamental, vibrato, phase)
        samples += part
    # A 16-bit file's noise floor, as any recording has.
    rng = random.Random(1)
    samples = [s + (rng.random() - rng.random()) * 1.5e-5 for s in samples]
    write_wav(path, samples)
    return notes


def track(path, buffer=2048, method="yinfft", tolerance=0.7):
    """aubio's tracker, one (time, hz) per hop; hz 0 when unvoiced. The buffer (frames) must hold
    two periods of the lowest pitch read."""
    out = subprocess.run(["aubiopitch", "-i", path, "-p", method, "-H", str(HOP), "-B", str(buffer),
                          "-s", "-50", "-l", str(tolerance), "-r", str(RATE)],
                         check=True, capture_output=True, text=True).stdout
    rows = []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 2:
            rows.append((float(parts[0]), float(parts[1])))
    return rows


SPEECH_BUFFER = 4096
SPEECH_MEDIAN = 5  # frames of the running median over a speech track
SPEECH_MARGIN = 3  # voiced frames needed on either side of a counted speech frame


def track_speech(path):
    """yin over SPEECH_BUFFER frames, smoothed by a running median of SPEECH_MEDIAN readings."""
    rows = track(path, SPEECH_BUFFER, "yin", 0.15)
    h = SPEECH_MEDIAN // 2
    return [(t, statistics.median(hz for _, hz in rows[max(0, i - h):i + h + 1])) for i, (t, _) in enumerate(rows)]


def inside_voiced_runs(inp, lo, hi):
    """The input track with every frame not inside a voiced run set to 0 (unvoiced)."""
    voiced = [lo <= hz <= hi for _, hz in inp]
    m = SPEECH_MARGIN
    return [(t, hz if all(voiced[max(0, i - m):i + m + 1]) else 0.0) for i, (t, hz) in enumerate(inp)]


def render(bayrender, src, dst, elements):
    subprocess.run([bayrender, src, dst] + elements, check=True, capture_output=True)


def percentile(values, q):
    if not values:
        return float("nan")
    v = sorted(values)
    return v[min(len(v) - 1, int(math.ceil(q * len(v))) - 1)]


def voiced_pairs(a, b, lo, hi):
    """Frames whose input reading lies in lo..hi and whose output is voiced."""
    return [(x[1], y[1]) for x, y in zip(a, b) if lo <= x[1] <= hi and y[1] > 0.0]


def voice_band(inp):
    """The tracker also reads fricatives and breath as pitches far from the voice: a speech
    frame counts as voiced when its reading lies within eight semitones of the voice's median."""
    median = statistics.median([hz for _, hz in inp if 50.0 <= hz <= 1000.0])
    return median / 2.0 ** (8 / 12), median * 2.0 ** (8 / 12)


def correction_figures(inp, out, lo, hi):
    pairs = voiced_pairs(inp, out, lo, hi)
    dist = [abs(note_distance(o)) for _, o in pairs]
    octave = [abs(cents(o, i)) >= 600.0 for i, o in pairs]
    return {
        "frames": len(pairs),
        "median": statistics.median(dist) if dist else float("nan"),
        "p95": percentile(dist, 0.95),
        "octave": 100.0 * sum(octave) / len(octave) if octave else float("nan"),
    }


def transposition_figures(inp, out, factor_cents, lo, hi):
    pairs = voiced_pairs(inp, out, lo, hi)
    off = [cents(o, i) - factor_cents for i, o in pairs]
    return {
        "octave": 100.0 * sum(abs(d) >= 600.0 for d in off) / len(off) if off else float("nan"),
        "target": 100.0 * sum(abs(d) <= 50.0 for d in off) / len(off) if off else float("nan"),
    }


def worst_note(out, notes):
    """The largest per-note median distance of the output from the note, cents."""
    worst = 0.0
    for start, note_hz, _ in notes:
        reads = [hz for t, hz in out if start + SETTLE_SECONDS <= t <= start + NOTE_SECONDS - 0.05 and hz > 0]
        if not reads:
            return float("inf")
        worst = max(worst, abs(cents(statistics.median(reads), note_hz)))
    return worst


CORRECT = ["pitchCorrectionOnOff=On", "pitchCorrectionTime=0", "scale=Chromatic", "key=A", "detune=0"]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bayrender", required=True)
    parser.add_argument("--work", help="folder for the signals and renders (default: a temporary one)")
    parser.add_argument("--only", default="", help="only signals whose name contains this")
    parser.add_argument("--keep-speech", action="store_true",
                        help="read the speech files already in the work folder instead of making them anew "
                             "(espeak-ng's output varies from run to run; comparisons want the same input)")
    args = parser.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="measure-pitch-")
    os.makedirs(work, exist_ok=True)

    print(f"{'signal':<28} {'frames':>6} {'median':>7} {'p95':>7} {'worst':>7} {'oct%':>6}"
          f" {'+4oct%':>7} {'+4on%':>6} {'-5oct%':>7} {'-5on%':>6}")

    def row(name, f, worst="", t=None):
        t = t or {}
        cells = [f"{name:<28}", f"{f['frames']:>6}", f"{f['median']:>7.2f}", f"{f['p95']:>7.2f}",
                 f"{worst:>7}", f"{f['octave']:>6.2f}"]
        for sign in ("+4", "-5"):
            if sign in t:
                cells += [f"{t[sign]['octave']:>7.2f}", f"{t[sign]['target']:>6.1f}"]
        print(" ".join(cells), flush=True)

    for rname, source, first, last in RANGES:
        variants = [("tones", 1.0, 0.0, (-20, 0, 20)), ("weak-fundamental", 0.1, 0.0, (-20, 0, 20)),
                    ("no-fundamental", 0.0, 0.0, (0,)), ("vibrato", 1.0, 50.0, (0,))]
        for vname, fundamental, vibrato, offsets in variants:
            for off in offsets:
                name = f"{rname}-{vname}{'' if vibrato or fundamental == 0.0 else f'{off:+d}c'}"
                if args.only not in name:
                    continue
                src = os.path.join(work, name + ".wav")
                dst = os.path.join(work, name + "-corrected.wav")
                notes = tone_file(src, first, last, off, fundamental, vibrato)
                render(args.bayrender, src, dst, CORRECT + [f"sourceType={source}"])
                lo, hi = midi_hz(first) * 0.45, midi_hz(last) * 2.2
                buffer = 2048 if midi_hz(first) > 50.0 else 8192
                tracker = ("yin", 0.15) if buffer == 2048 else ("yinfft", 0.7)
                inp, out = track(src, buffer, *tracker), track(dst, buffer, *tracker)
                worst = "" if vibrato else f"{worst_note(out, notes):.2f}"
                row(name, correction_figures(inp, out, lo, hi), worst)

    for name, voice, pitch, text in SPEECH:
        if args.only not in name:
            continue
        raw = os.path.join(work, name + "-22k.wav")
        src = os.path.join(work, name + ".wav")
        if not (args.keep_speech and os.path.exists(src)):
            subprocess.run(["espeak-ng", "-v", voice, "-p", str(pitch), "-s", "150", "-w", raw, text], check=True)
            subprocess.run(["sox", raw, "-r", str(RATE), "-b", "16", src], check=True)
        inp = track_speech(src)
        dst = os.path.join(work, name + "-corrected.wav")
        render(args.bayrender, src, dst, CORRECT)
        lo, hi = voice_band(inp)
        inp = inside_voiced_runs(inp, lo, hi)
        figures = correction_figures(inp, track_speech(dst), lo, hi)
        t = {}
        for sign, shift in TRANSPOSITIONS:
            moved = os.path.join(work, f"{name}-{sign}.wav")
            render(args.bayrender, src, moved, ["transposeOnOff=On", f"PitchShift={shift}", "FormantShift=0"])
            t[sign] = transposition_figures(inp, track_speech(moved), shift, lo, hi)
        row(name, figures, "", t)
    print(f"(signals and renders in {work})")


if __name__ == "__main__":
    sys.exit(main())
