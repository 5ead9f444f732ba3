#!/usr/bin/env python3
"""Checks a corrected render of the example phrase note by note against the scale.

An independent tracker (aubio's plain yin, threshold 0.15, over 2048 frames at a hop of 512, as
measure-pitch.py reads its tones) reads the phrase as sung and each render of it frame by frame;
the renders are the phrase with the latency removed (cantorel-host and bayrender both remove it),
so the frames line up. For every frame of a note at which the sung phrase reads voiced, the target
is the note of the scale nearest the sung pitch at that frame, as a correction at time 0 snaps it;
frames whose sung pitch lies within 10 cents of the midpoint between two notes of the scale are left
out, since either note is right there. A note passes when at least 90% of its frames lie within 15
cents of their target; a frame the render reads unvoiced misses.

The notes (start, length, name) are those the phrase generator lists when it sings the phrase, so
they follow the generator. The scale is C major unless --key and --scale say otherwise (pitch
classes above the key, the key itself always included), for renders made with another key or scale.

Needs python3 (standard library only) and aubio-tools (`make measure` installs them). Usage:

  measure-phrase.py --generator build/release/tools/tarvo-make-example-phrase \\
                    examples/vocal-phrase.wav out/vocal-phrase-corrected.wav [more renders ...]

Prints one line per note and render and exits with 1 when a note of a render does not pass.
"""

import argparse
import importlib.util
import math
import os
import re
import subprocess
import sys
import tempfile

# The tracker of measure-pitch.py, at its hop.
_spec = importlib.util.spec_from_file_location(
    "measure_pitch", os.path.join(os.path.dirname(os.path.abspath(__file__)), "measure-pitch.py"))
measure_pitch = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(measure_pitch)

WITHIN_CENTS = 15.0
MIDPOINT_CENTS = 10.0
SHARE = 0.90
KEYS = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]


def notes_of_phrase(generator):
    """(name, start s, end s) of each note, from the listing the generator prints as it sings."""
    with tempfile.NamedTemporaryFile(suffix=".wav") as scratch:
        listing = subprocess.run([generator, scratch.name], check=True, capture_output=True, text=True).stdout
    notes = []
    for line in listing.splitlines():
        m = re.match(r"\s*([\d.]+) s\s+(\S+)\s.*for ([\d.]+) s", line)
        if m:
            start = float(m.group(1))
            notes.append((m.group(2), start, start + float(m.group(3))))
    if not notes:
        raise SystemExit(f"measure-phrase: no notes in what {generator} printed")
    return notes


def semitones(hz, key):
    """Semitones of `hz` above the key's note in the octave of A 440 Hz (any real number)."""
    return 12.0 * math.log2(hz / 440.0) + 9 - key


def target(hz, key, degrees):
    """The nearest note of the scale, as semitones above the key; None near a midpoint."""
    x = semitones(hz, key)
    octave = math.floor(x / 12.0)
    notes = sorted(12 * (octave + k) + d for k in (-1, 0, 1) for d in degrees)
    below = max(n for n in notes if n <= x)
    above = min(n for n in notes if n > x)
    if abs(x - 0.5 * (below + above)) * 100.0 < MIDPOINT_CENTS:
        return None
    return below if x - below < above - x else above


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--generator", default="build/release/tools/tarvo-make-example-phrase")
    parser.add_argument("--key", default="C", choices=KEYS)
    parser.add_argument("--scale", default="0,2,4,5,7,9,11", help="pitch classes above the key")
    parser.add_argument("sung")
    parser.add_argument("renders", nargs="+")
    args = parser.parse_args()
    key = KEYS.index(args.key)
    degrees = sorted({0} | {int(d) % 12 for d in args.scale.split(",")})
    notes = notes_of_phrase(args.generator)
    sung = measure_pitch.track(args.sung, 2048, "yin", 0.15)
    failed = False
    for render in args.renders:
        out = dict(measure_pitch.track(render, 2048, "yin", 0.15))
        print(f"{render}: within {WITHIN_CENTS:.0f} cents of the scale's note nearest the sung pitch")
        for name, start, end in notes:
            counted = within = 0
            for t, hz in sung:
                if not (start <= t < end) or hz <= 0.0:
                    continue
                goal = target(hz, key, degrees)
                heard = out.get(t, 0.0)
                if goal is None:
                    continue
                counted += 1  # a render that loses the voice where it was sung misses the note
                if heard > 0.0 and abs(100.0 * (semitones(heard, key) - goal)) <= WITHIN_CENTS:
                    within += 1
            share = within / counted if counted else 0.0
            ok = counted > 0 and share >= SHARE
            failed |= not ok
            print(f"  {name:<3} {start:5.2f}-{end:5.2f} s  {within:>3} of {counted:>3} frames  {100.0 * share:5.1f}%"
                  f"  {'ok' if ok else 'FAILED'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
