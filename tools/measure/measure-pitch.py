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
top note at -20, 0 and +20 cents, one file per range and tuning with each note held 0.6 s; the same
with the fundamental 20 dB down and with no fundamental; a 50-cent vibrato at 5.5 Hz around each
note; and speech from espeak-ng in male and female voices. Tone files report, besides the whole
file, the worst note: the largest per-note median distance from the note.

Onsets: the engine takes its input in blocks of round(rate x 0.0116) samples (512 at 44.1 kHz), so
what it reads of a note depends on where the note starts within a block, and a tone file read right
from its first sample can be read wrong when it starts a few samples later. `--offsets` (default 0)
renders every tone file once per offset, after that many samples of silence (the file otherwise the
same), cuts those samples off the render and reads it against the one input track, so every offset's
figures cover the same notes and frames. Speech is rendered from its first sample only. With one
offset the table is the one above; with several, each tone file's row gives frames, median, p95,
worst and oct% at the first offset, then the spread (min-max) of median and p95 over all offsets,
the worst note at any of them (its distance, and the note and offset it lay at) and the largest
oct%; speech follows in a table of its own.

Needs python3 (standard library only), espeak-ng, aubio-tools and sox; `make measure` installs them
and builds bayrender. Usage:

  measure-pitch.py --bayrender build/release/hosts/bayrender/bayrender [--work DIR] [--only WORD]
                   [--offsets LIST] [--keep-speech]

A render that fails stops the run with a message naming the signal and offset.
"""

import argparse
import array
import math
import os
import random
import statistics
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


def pcm16(samples):
    """Samples within -1..1 as 16-bit little-endian PCM bytes."""
    data = array.array("h", (max(-32767, min(32767, int(round(s * 32767.0)))) for s in samples))
    if sys.byteorder == "big":
        data.byteswap()
    return data.tobytes()


def write_pcm(path, data):
    """A WAV file, 16-bit mono at RATE, of PCM bytes from pcm16."""
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)


def trim_wav(src, dst, frames):
    """Writes src without its first `frames` frames to dst, in the same format."""
    with wave.open(src, "rb") as r:
        params = r.getparams()
        r.readframes(frames)
        rest = r.readframes(params.nframes)
    with wave.open(dst, "wb") as w:
        w.setparams(params)
        w.writeframes(rest)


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


def tone_file(first, last, tuning_cents, fundamental=1.0, vibrato=0.0):
    """Notes first..last, each NOTE_SECONDS, `tuning_cents` off their notes; answers the file's PCM
    bytes (see pcm16) and the list of (start seconds, MIDI note, hz played)."""
    samples, notes, phase = [], [], 0.0
    for m in range(first, last + 1):
        hz = midi_hz(m) * 2.0 ** (tuning_cents / 1200.0)
        notes.append((len(samples) / RATE, m, hz))
        part, phase = tone(hz, NOTE_SECONDS, fundamental, vibrato, phase)
        samples += part
    # A 16-bit file's noise floor, as any recording has.
    rng = random.Random(1)
    samples = [s + (rng.random() - rng.random()) * 1.5e-5 for s in samples]
    return pcm16(samples), notes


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


class RenderError(Exception):
    pass


def render(bayrender, src, dst, elements, what):
    """bayrender src -> dst; a failure raises RenderError naming `what` was rendered."""
    try:
        subprocess.run([bayrender, src, dst] + elements, check=True, capture_output=True, text=True)
    except subprocess.CalledProcessError as e:
        lines = (e.stderr or "").strip().splitlines()
        raise RenderError(f"bayrender failed on {what} (exit status {e.returncode})"
                          + (f": {lines[-1]}" if lines else "")) from None
    except OSError as e:
        raise RenderError(f"bayrender could not run on {what}: {e}") from None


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
    """The largest per-note median distance of the output from the note, cents, and that note (MIDI);
    a note with no voiced reading counts as infinitely far."""
    worst = (0.0, notes[0][1])
    for start, m, _ in notes:
        reads = [hz for t, hz in out if start + SETTLE_SECONDS <= t <= start + NOTE_SECONDS - 0.05 and hz > 0]
        if not reads:
            return float("inf"), m
        worst = max(worst, (abs(cents(statistics.median(reads), midi_hz(m))), m))
    return worst


NOTE_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]


def note_name(m):
    return f"{NOTE_NAMES[m % 12]}{m // 12 - 1}"


CORRECT = ["pitchCorrectionOnOff=On", "pitchCorrectionTime=0", "scale=Chromatic", "key=A", "detune=0"]

# The tone files of each range: name, level of the fundamental, vibrato (cents), tunings (cents off
# the notes).
VARIANTS = [("tones", 1.0, 0.0, (-20, 0, 20)), ("weak-fundamental", 0.1, 0.0, (-20, 0, 20)),
            ("no-fundamental", 0.0, 0.0, (0,)), ("vibrato", 1.0, 50.0, (0,))]

MAX_OFFSET = RATE  # samples of silence before a tone file, at most


def offset_list(text):
    """--offsets: comma-separated sample counts within 0..MAX_OFFSET; repeats are read once."""
    try:
        values = [int(part) for part in text.split(",")]
    except ValueError:
        raise argparse.ArgumentTypeError(f"not a comma-separated list of sample counts: {text!r}") from None
    if any(not 0 <= v <= MAX_OFFSET for v in values):
        raise argparse.ArgumentTypeError(f"offsets lie within 0..{MAX_OFFSET} samples: {text!r}")
    return list(dict.fromkeys(values))


def render_at(bayrender, work, name, data, offset, elements):
    """Renders the tone file `name` (its PCM bytes, `data`) started `offset` samples late, behind
    silence, and answers the path of the render with those samples cut off: it lines up with the
    file, frame for frame. The late file and the uncut render are removed once cut."""
    src = os.path.join(work, name + ".wav")
    if offset == 0:
        dst = os.path.join(work, name + "-corrected.wav")
        render(bayrender, src, dst, elements, f"{name} at offset 0")
        return dst
    late = os.path.join(work, f"{name}-at{offset}.wav")
    uncut = os.path.join(work, f"{name}-at{offset}-uncut.wav")
    dst = os.path.join(work, f"{name}-at{offset}-corrected.wav")
    write_pcm(late, bytes(2 * offset) + data)
    render(bayrender, late, uncut, elements, f"{name} at offset {offset}")
    trim_wav(uncut, dst, offset)
    os.remove(late)
    os.remove(uncut)
    return dst


def measure_tones(args, work, name, bay_range, variant, tuning):
    """One tone file at every offset: a list of (offset, figures, worst note or None)."""
    _, source, first, last = bay_range
    _, fundamental, vibrato, _ = variant
    data, notes = tone_file(first, last, tuning, fundamental, vibrato)
    src = os.path.join(work, name + ".wav")
    write_pcm(src, data)
    lo, hi = midi_hz(first) * 0.45, midi_hz(last) * 2.2
    buffer = 2048 if midi_hz(first) > 50.0 else 8192
    tracker = ("yin", 0.15) if buffer == 2048 else ("yinfft", 0.7)
    inp = track(src, buffer, *tracker)
    runs = []
    for offset in args.offsets:
        dst = render_at(args.bayrender, work, name, data, offset, CORRECT + [f"sourceType={source}"])
        out = track(dst, buffer, *tracker)
        runs.append((offset, correction_figures(inp, out, lo, hi), None if vibrato else worst_note(out, notes)))
    return runs


def measure_speech(args, work, name, voice, pitch, text):
    """One speech file at offset 0: the correction's figures and the transpositions'."""
    raw = os.path.join(work, name + "-22k.wav")
    src = os.path.join(work, name + ".wav")
    if not (args.keep_speech and os.path.exists(src)):
        subprocess.run(["espeak-ng", "-v", voice, "-p", str(pitch), "-s", "150", "-w", raw, text], check=True)
        subprocess.run(["sox", raw, "-r", str(RATE), "-b", "16", src], check=True)
    inp = track_speech(src)
    dst = os.path.join(work, name + "-corrected.wav")
    render(args.bayrender, src, dst, CORRECT, f"{name} at offset 0")
    lo, hi = voice_band(inp)
    inp = inside_voiced_runs(inp, lo, hi)
    figures = correction_figures(inp, track_speech(dst), lo, hi)
    t = {}
    for sign, shift in TRANSPOSITIONS:
        moved = os.path.join(work, f"{name}-{sign}.wav")
        render(args.bayrender, src, moved, ["transposeOnOff=On", f"PitchShift={shift}", "FormantShift=0"],
               f"{name} transposed {sign} at offset 0")
        t[sign] = transposition_figures(inp, track_speech(moved), shift, lo, hi)
    return figures, t


HEADER = f"{'signal':<28} {'frames':>6} {'median':>7} {'p95':>7} {'worst':>7} {'oct%':>6}"
SPEECH_COLUMNS = f" {'+4oct%':>7} {'+4on%':>6} {'-5oct%':>7} {'-5on%':>6}"
SPREAD_COLUMNS = f" {'med min-max':>13} {'p95 min-max':>13} {'worst all':>9} {'note@off':>9} {'oct%max':>7}"


def base_cells(name, f, worst=""):
    return [f"{name:<28}", f"{f['frames']:>6}", f"{f['median']:>7.2f}", f"{f['p95']:>7.2f}",
            f"{worst:>7}", f"{f['octave']:>6.2f}"]


def spread(values):
    """min-max of the figures that are numbers."""
    v = [x for x in values if not math.isnan(x)]
    return f"{min(v):.2f}-{max(v):.2f}" if v else "nan"


def spread_cells(runs):
    """Spread of median and p95 over the offsets, the worst note at any offset, the largest oct%."""
    cells = [f"{spread([f['median'] for _, f, _ in runs]):>13}", f"{spread([f['p95'] for _, f, _ in runs]):>13}"]
    worsts = [(w, offset) for offset, _, w in runs if w is not None]
    if worsts:
        (distance, m), offset = max(worsts, key=lambda x: x[0][0])
        cells += [f"{distance:>9.2f}", f"{note_name(m) + '@' + str(offset):>9}"]
    else:
        cells += [f"{'':>9}", f"{'':>9}"]
    octave = [f["octave"] for _, f, _ in runs if not math.isnan(f["octave"])]
    return cells + [f"{max(octave) if octave else float('nan'):>7.2f}"]


class Table:
    """The printed figures. With one offset, one table whose columns for tones and speech are the
    same as always; with several, a table of the tone files (the first offset's figures, then the
    spread over all offsets) and, after it, one of speech, each header printed before its first row."""

    def __init__(self, offsets):
        self.offsets = offsets
        self.headed = set()
        if len(offsets) == 1:
            print(HEADER + SPEECH_COLUMNS, flush=True)

    def head(self, kind, lines):
        if len(self.offsets) > 1 and kind not in self.headed:
            if self.headed:
                print()
            self.headed.add(kind)
            print("\n".join(lines))

    def tone_row(self, name, runs):
        listed = ",".join(str(o) for o in self.offsets)
        self.head("tones", [f"tone files started after {listed} samples of silence: the figures at "
                            f"{self.offsets[0]}, then over all of them", HEADER + SPREAD_COLUMNS])
        _, first, worst = runs[0]
        cells = base_cells(name, first, "" if worst is None else f"{worst[0]:.2f}")
        if len(runs) > 1:
            cells += spread_cells(runs)
        print(" ".join(cells), flush=True)

    def speech_row(self, name, figures, t):
        self.head("speech", ["speech, from its first sample", HEADER + SPEECH_COLUMNS])
        cells = base_cells(name, figures)
        for sign in ("+4", "-5"):
            cells += [f"{t[sign]['octave']:>7.2f}", f"{t[sign]['target']:>6.1f}"]
        print(" ".join(cells), flush=True)


def measure_all(args, work, table):
    for bay_range in RANGES:
        for variant in VARIANTS:
            vname, fundamental, vibrato, tunings = variant
            for tuning in tunings:
                name = f"{bay_range[0]}-{vname}{'' if vibrato or fundamental == 0.0 else f'{tuning:+d}c'}"
                if args.only in name:
                    table.tone_row(name, measure_tones(args, work, name, bay_range, variant, tuning))
    for name, voice, pitch, text in SPEECH:
        if args.only in name:
            table.speech_row(name, *measure_speech(args, work, name, voice, pitch, text))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bayrender", required=True)
    parser.add_argument("--work", help="folder for the signals and renders (default: a temporary one)")
    parser.add_argument("--only", default="", help="only signals whose name contains this")
    parser.add_argument("--offsets", type=offset_list, default=[0], metavar="LIST",
                        help="comma-separated samples of silence to render each tone file after "
                             f"(0..{MAX_OFFSET}; default 0); speech is rendered from its first sample")
    parser.add_argument("--keep-speech", action="store_true",
                        help="read the speech files already in the work folder instead of making them anew "
                             "(espeak-ng's output varies from run to run; comparisons want the same input)")
    args = parser.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="measure-pitch-")
    os.makedirs(work, exist_ok=True)
    try:
        measure_all(args, work, Table(args.offsets))
    except RenderError as e:
        sys.stdout.flush()
        print(f"measure-pitch: {e}", file=sys.stderr)
        return 1
    print(f"(signals and renders in {work})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
