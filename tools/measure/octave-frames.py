#!/usr/bin/env python3
"""Lists the frames of a transposed speech render that measure-pitch.py counts as an octave off,
and says how sure the tracker was of each reading.

The speech tracks are made exactly as measure-pitch.py makes them (aubio's plain yin over 4096
frames, a hop of 512, threshold 0.15, each track smoothed by a 5-frame running median, a frame
counted only inside a voiced run of the input). yin takes the first lag whose normalised
difference falls below the threshold; where no lag does, it takes the deepest one, and aubio
reports that lag's pitch all the same. Such a reading is a guess: its confidence (1 less that
difference) is below 0.85. For every counted frame the script asks aubio's own pitch object,
with the same settings, for the confidence of the raw reading of the render and of the input,
and reports the octave-off and on-target shares apart for the frames whose render was read by a
lag below the threshold and for the others. Each octave-off frame is listed with the raw
readings of both tracks around it (the median takes five) and both confidences.

Needs aubio-tools, whose python3-aubio the script imports (`make measure` installs them), and
measure-pitch.py beside it. Usage:

  octave-frames.py SPEECH.wav RENDER.wav CENTS

with CENTS the transposition of the render (400 or -500 in measure-pitch.py's set).
"""

import argparse
import importlib.util
import os
import sys

try:
    import aubio
except ImportError:
    raise SystemExit("octave-frames: needs aubio's Python module (python3-aubio, which aubio-tools brings)")

_spec = importlib.util.spec_from_file_location(
    "measure_pitch", os.path.join(os.path.dirname(os.path.abspath(__file__)), "measure-pitch.py"))
measure_pitch = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(measure_pitch)

THRESHOLD = 0.15  # yin's, as measure-pitch.py sets it for speech


def raw_readings(path):
    """(hz, confidence) of aubio's yin for every hop, as aubiopitch reads the file for speech."""
    source = aubio.source(path, measure_pitch.RATE, measure_pitch.HOP)
    pitch = aubio.pitch("yin", measure_pitch.SPEECH_BUFFER, measure_pitch.HOP, measure_pitch.RATE)
    pitch.set_tolerance(THRESHOLD)
    pitch.set_silence(-50)
    pitch.set_unit("Hz")
    rows = []
    while True:
        samples, read = source()
        hz = float(pitch(samples)[0])
        rows.append((hz, float(pitch.get_confidence())))
        if read < measure_pitch.HOP:
            return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("speech")
    parser.add_argument("render")
    parser.add_argument("cents", type=float)
    args = parser.parse_args()

    inp = measure_pitch.track_speech(args.speech)
    lo, hi = measure_pitch.voice_band(inp)
    inp = measure_pitch.inside_voiced_runs(inp, lo, hi)
    out = measure_pitch.track_speech(args.render)
    raw_in, raw_out = raw_readings(args.speech), raw_readings(args.render)
    sure = 1.0 - THRESHOLD

    # Per kind of frame (the render read by a lag below the threshold, or not): counted, octave
    # off, on target.
    tally = {True: [0, 0, 0], False: [0, 0, 0]}
    octaves = []
    for i, ((t, hz_in), (_, hz_out)) in enumerate(zip(inp, out)):
        if not (lo <= hz_in <= hi and hz_out > 0.0) or i >= len(raw_out):
            continue
        off = measure_pitch.cents(hz_out, hz_in) - args.cents
        kind = tally[raw_out[i][1] >= sure]
        kind[0] += 1
        kind[1] += abs(off) >= 600.0
        kind[2] += abs(off) <= 50.0
        if abs(off) >= 600.0:
            octaves.append((i, t, hz_in, hz_out))

    counted = tally[True][0] + tally[False][0]
    print(f"{args.render}: {counted} frames counted, {tally[True][1] + tally[False][1]} an octave off "
          f"({100.0 * (tally[True][1] + tally[False][1]) / max(1, counted):.2f}%)")
    for read_sure, name in ((True, "read by a lag below the threshold"), (False, "read at the deepest lag")):
        n, octave, target = tally[read_sure]
        print(f"  render {name}: {n} frames, {octave} an octave off, {100.0 * target / max(1, n):.1f}% on target")
    for i, t, hz_in, hz_out in octaves:
        around = range(max(0, i - 2), min(len(raw_out), i + 3))
        print(f"  {t:7.3f} s  input {hz_in:6.1f} Hz (raw {' '.join(f'{raw_in[j][0]:.0f}' for j in around)}; "
              f"confidence {raw_in[i][1]:.2f})  render {hz_out:6.1f} Hz "
              f"(raw {' '.join(f'{raw_out[j][0]:.0f}' for j in around)}; confidence {raw_out[i][1]:.2f})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
