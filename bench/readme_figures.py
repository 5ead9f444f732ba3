#!/usr/bin/env python3
"""The figures of README.md and docs/*.md that bench/readme-figures.sh makes with numpy, its
comparison of each part it makes with the documents' figures, and the check that the documents
agree with themselves.

  readme_figures.py engine --bayrender PATH --host PATH [DOCUMENT ...]
      the engine's figures the documents give beside their settings and file rules, each from
      generated tones or the example phrase through bayrender (`--pitch`) or cantorel-host, as a user
      would render them; the settings of the renders the documents show are read from them;
  readme_figures.py tools --bayrender PATH
      the figures of the measuring tools the documents quote: tools/measure/short-periods.py's
      reduced sweep (a tenth of the periods at two onsets, one job) and measure-pitch.py's vibrato
      files at the first onset;
  readme_figures.py benchmarks FILE.json ...
      each benchmark's CPU time over its repetitions (Google Benchmark's JSON), as a band;
  readme_figures.py compare PART OUTPUT [--update] [DOCUMENT ...]
      compares the figure lines of OUTPUT with the documents' blocks of PART, and with --update
      writes the figures made now into the blocks and into the prose that quotes them;
  readme_figures.py check [DOCUMENT ...]
      every block of figures reads, no label stands twice in a part, and every figure the prose
      quotes is its line's.
The documents are README.md and every .md file of docs/ (of the checkout this script is in) unless
named.

The rules, one place for each (docs/measuring.md says them to a reader):

  rule                                   constant              why
  1. Figures stand in blocks marked      FIGURES_MARK          the figures a measurement makes are
     `<!-- figures: PART -->`, in any                          kept where a reader meets them; a
     document and as many as a part                           part's lines are those of all its
     needs; a label stands once a part.                        blocks, so each is compared once.
  2. A figure line is LABEL: FIGURE      LABEL_END             a number in a label is a setting
     [UNIT]. Only the FIGURE is                                ("a sine at 86 Hz"): rendering 88 Hz
     compared as a figure; the label,                          is another measurement, never one
     and the unit, are compared as text.                       within 3 % of it.
  3. A count (a figure whose unit is     COUNT_UNITS           a count moves by whole steps: 446
     one of COUNT_UNITS) is compared                           build steps where 448 are built is
     exactly.                                                  wrong, though within 3 %.
  4. A time, a ratio of times or a       TIME_UNITS,           a time's spread over rounds is the
     peak memory is a band "A to B" (or    MEMORY_UNITS          machine's load, not the code's; a
     one value); it has moved when the                         peak memory's is the page cache's
     band made now does not overlap the                        (a program's pages already cached
     documents'; units are converted, so                       are mapped with their neighbours, so
     a band may cross them.                                    one just built peaks up to a tenth
                                                               higher). Either moved when no round
                                                               of it lies where the documents'
                                                               rounds did. "672 to 695 us" beside
                                                               "1.1 to 1.85 ms" is a band that
                                                               moved, not a line that went missing.
  5. Any other figure has moved when     FIGURE_TOLERANCE      page faults and instructions move by
     it lies more than 3 % from the                            a per cent or so between runs; the
     documents' (a band of such                                engine's readings not at all.
     figures end by end).
  6. A figure the prose quotes is        REFERENCE_MARK        a figure in a sentence is compared as
     followed by `<!-- figure PART:                            the line it quotes is, and is written
     LABEL -->` and is the figure of                           again with it.
     that line, text for text.

Lines of a part's output that begin with "==", "(load average", "ok" or "FAILED" (bounds that the
measuring script judges itself) are no figures, nor is a line without ": FIGURE" (a heading).
With --update a band of rule 4 is widened to take in the band made now (the documents' bands
are over the runs measured), and any other figure is replaced; a line made now that no block holds
is printed, for a block to be given it by hand.

Needs python3; numpy (the Debian package python3-numpy) for `engine` and `tools`, and aubio-tools
for `tools`.
"""

import csv
import glob
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
import wave

FIGURES_MARK = re.compile(r"^\s*<!-- figures: ([a-z]+) -->\s*$")
LABEL_END = ": "
COUNT_UNITS = ("build steps", "frames", "samples", "tests of", "renders")
TIME_UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0, "minutes": 60.0, "hours": 3600.0}
MEMORY_UNITS = {"kB": 1.0, "MB": 1024.0}
FIGURE_TOLERANCE = 0.03
REFERENCE_MARK = re.compile(r"<!-- figure ([a-z]+): (.+?) -->")

RATE = 44100
CHECKOUT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# A number as the scripts print it (a sign, thousands' commas, a fraction), and a figure: a number
# or a band of two, then its unit.
NUMBER = r"[-+]?[0-9][0-9,]*(?:\.[0-9]+)?"
FIGURE = re.compile(r"(%s)(?: to (%s))?(?: (.*))?$" % (NUMBER, NUMBER))


# ---- the documents

def documents(named):
    """The documents named, or README.md and docs/*.md of the checkout."""
    if named:
        return named
    return [os.path.join(CHECKOUT, "README.md")] + sorted(glob.glob(os.path.join(CHECKOUT, "docs", "*.md")))


def fenced_blocks(text):
    """(first line index, info word, [lines]) of each fenced block, the line index of its opening
    fence; a fence is three or more backticks or tildes, at any indentation."""
    lines, blocks, i = text.splitlines(), [], 0
    while i < len(lines):
        opening = re.match(r"^\s*(`{3,}|~{3,})\s*(\S*)", lines[i])
        if not opening:
            i += 1
            continue
        fence, body, j = opening.group(1), [], i + 1
        while j < len(lines) and not re.match(r"^\s*%s%s*\s*$" % (re.escape(fence), fence[0]), lines[j]):
            body.append(lines[j])
            j += 1
        blocks.append((i, opening.group(2), body))
        i = j + 1
    return blocks


class Block:
    """A block of figures: its document, the index of its first line there and its lines."""

    def __init__(self, path, first, lines):
        self.path, self.first, self.lines = path, first, lines


def figure_blocks(paths, part):
    """The blocks marked for PART in the documents, in order."""
    found = []
    for path in paths:
        with open(path) as f:
            lines = f.read().splitlines()
        for first, _, body in fenced_blocks("\n".join(lines)):
            k = first - 1
            while k >= 0 and not lines[k].strip():
                k -= 1
            mark = FIGURES_MARK.match(lines[k]) if k >= 0 else None
            if mark and mark.group(1) == part:
                found.append(Block(path, first + 1, body))
    return found


def parts_marked(paths):
    marked = []
    for path in paths:
        with open(path) as f:
            for line in f:
                mark = FIGURES_MARK.match(line)
                if mark and mark.group(1) not in marked:
                    marked.append(mark.group(1))
    return marked


# ---- a figure line

class Line:
    """A figure line: its label, its figure's text, the band or value (low, high), its unit."""

    def __init__(self, label, figure, low, high, unit):
        self.label, self.figure, self.low, self.high, self.unit = label, figure, low, high, unit


def figure_line(line):
    """The Line of a figure line (rule 2), or None for a line that holds no figure."""
    text = line.strip()
    if not text or re.match(r"(==|ok\b|FAILED\b|\(load average)", text):
        return None
    at = len(text)
    while True:
        at = text.rfind(LABEL_END, 0, at)
        if at <= 0:
            return None
        figure = FIGURE.match(text[at + len(LABEL_END):])
        if figure:
            value = lambda t: float(t.replace(",", ""))
            low = value(figure.group(1))
            high = value(figure.group(2)) if figure.group(2) else None
            return Line(text[:at], text[at + len(LABEL_END):], low, high, figure.group(3) or "")


def is_count(unit):
    return any(unit == u or unit.startswith(u + " ") for u in COUNT_UNITS)


def time_unit(unit):
    """The size of the unit a time (in seconds) or a memory (in kB) is given in, and the rest of the
    unit, its family's name first so that a time never meets a memory; (None, unit) for a figure
    that is neither."""
    word, _, rest = unit.partition(" ")
    for family, units in (("time", TIME_UNITS), ("memory", MEMORY_UNITS)):
        if word in units:
            return units[word], family + " " + rest
    return None, unit


def agrees(theirs, ours):
    """Whether the figure made now, `ours`, agrees with the documents', `theirs` (rules 2-5)."""
    their_scale, their_rest = time_unit(theirs.unit)
    our_scale, our_rest = time_unit(ours.unit)
    if their_rest != our_rest or (their_scale is None) != (our_scale is None):
        return False
    if their_scale is None and theirs.unit != ours.unit:
        return False
    banded = theirs.high is not None or ours.high is not None
    if their_scale is not None or (banded and not theirs.unit):
        # A time or a ratio: bands overlap, each in seconds (rule 4), to the rounding of a unit's
        # conversion (66.0 minutes is 1.1 hours).
        a = (theirs.low * (their_scale or 1), (theirs.high if theirs.high is not None else theirs.low) * (their_scale or 1))
        b = (ours.low * (our_scale or 1), (ours.high if ours.high is not None else ours.low) * (our_scale or 1))
        return max(a[0], b[0]) <= min(a[1], b[1]) * (1 + 1e-9)
    if (theirs.high is None) != (ours.high is None):
        return False
    pairs = [(theirs.low, ours.low)] + ([(theirs.high, ours.high)] if theirs.high is not None else [])
    if is_count(theirs.unit):
        return all(a == b for a, b in pairs)
    return all(b == a if a == 0 else abs(b - a) <= FIGURE_TOLERANCE * abs(a) for a, b in pairs)


def keyed(lines, where):
    """The figure lines, by label; a label twice is a mistake of the documents (rule 1)."""
    found = {}
    for line in lines:
        parsed = figure_line(line)
        if parsed is None:
            continue
        if parsed.label in found:
            raise SystemExit("readme_figures: %s: the label \"%s\" stands twice" % (where, parsed.label))
        found[parsed.label] = parsed
    return found


def number_text(value, like):
    """`value` printed as `like`, a number of the documents, is: its decimals, its sign, its commas."""
    decimals = len(like.split(".")[1]) if "." in like else 0
    text = ("{:,.%df}" if "," in like else "{:.%df}") % decimals
    text = text.format(value)
    return ("+" + text) if like.startswith("+") and value >= 0 else text


def updated_figure(theirs, ours):
    """The figure text --update writes: a time or ratio band widened to take in the one made now,
    any other figure as made now."""
    their_scale, their_rest = time_unit(theirs.unit)
    if time_unit(ours.unit)[1] != their_rest:
        return ours.figure  # what was measured changed (another longest test): the figure made now
    if their_scale is not None or (not theirs.unit and (theirs.high is not None or ours.high is not None)):
        our_scale, _ = time_unit(ours.unit)
        factor = (our_scale or 1) / (their_scale or 1)
        parts = FIGURE.match(theirs.figure)
        low = min(theirs.low, ours.low * factor)
        high = max(theirs.high if theirs.high is not None else theirs.low,
                   (ours.high if ours.high is not None else ours.low) * factor)
        like = max((parts.group(1), parts.group(2) or ""), key=lambda t: len(t.partition(".")[2]))
        text = number_text(low, like) + ("" if low == high else " to " + number_text(high, like))
        return text + (" " + theirs.unit if theirs.unit else "")
    return ours.figure


# ---- the comparison

def compare(part, output_path, paths, update=False):
    blocks = figure_blocks(paths, part)
    if not blocks:
        raise SystemExit("readme_figures: no document has a block marked <!-- figures: %s -->" % part)
    theirs = keyed([line for block in blocks for line in block.lines], "the blocks of " + part)
    with open(output_path) as f:
        ours = keyed(f.read().splitlines(), "what was made for " + part)
    moved, changes = 0, {}
    for label, line in ours.items():
        old = theirs.get(label)
        if old is None:
            print("  moved   in no block: %s: %s" % (label, line.figure))
            moved += 1
            continue
        if not agrees(old, line):
            print("  moved   %s: %s\n          now: %s" % (label, old.figure, line.figure))
            moved += 1
        new = updated_figure(old, line)
        if new != old.figure:
            changes[label] = (old.figure, new)
    for label, old in theirs.items():
        if label not in ours:
            print("  moved   not made now: %s: %s" % (label, old.figure))
            moved += 1
    print("  %s: %d of the documents' %d lines of figures moved" % (part, moved, len(theirs)))
    if update and changes:
        write_figures(part, changes, paths)
    return 1 if moved else 0


def write_figures(part, changes, paths):
    """Writes each changed figure, {label: (old, new)}, into its block and into the prose that
    quotes it."""
    for path in paths:
        with open(path) as f:
            text = f.read()
        lines = text.split("\n")
        inside = {b.first + k for b in figure_blocks([path], part) for k in range(len(b.lines))}
        for n in sorted(inside):
            parsed = figure_line(lines[n])
            if parsed is not None and parsed.label in changes:
                indent = lines[n][:len(lines[n]) - len(lines[n].lstrip())]
                lines[n] = indent + parsed.label + LABEL_END + changes[parsed.label][1]
        for n, line in enumerate(lines):
            for mark in reversed(list(REFERENCE_MARK.finditer(line))):
                if mark.group(1) != part or mark.group(2) not in changes:
                    continue
                old, new = changes[mark.group(2)]
                before = line[:mark.start()]
                if before.endswith(old):
                    line = before[:len(before) - len(old)] + new + line[mark.start():]
            lines[n] = line
        if "\n".join(lines) != text:
            with open(path, "w") as f:
                f.write("\n".join(lines))
            print("  written %s" % os.path.relpath(path))


# ---- the check

def quotes(text):
    """(part, label, the text before the mark on its line, line number) of each quote in prose."""
    found = []
    in_block = set()
    for first, _, body in fenced_blocks(text):
        in_block.update(range(first, first + len(body) + 2))
    for n, line in enumerate(text.splitlines()):
        if n in in_block:
            continue
        for mark in REFERENCE_MARK.finditer(line):
            found.append((mark.group(1), mark.group(2), line[:mark.start()], n + 1))
    return found


def check(paths):
    """The documents' figures agree with themselves: every block reads, a label stands once a part,
    and each quote in prose is its line's figure (rule 6). Answers the failures."""
    failures = []
    lines_of = {}
    for part in parts_marked(paths):
        blocks = figure_blocks(paths, part)
        if not blocks:
            failures.append("the mark of part %s stands before no block" % part)
        try:
            lines_of[part] = keyed([line for block in blocks for line in block.lines], "the blocks of " + part)
        except SystemExit as e:
            failures.append(str(e).replace("readme_figures: ", ""))
            lines_of[part] = {}
    for path in paths:
        with open(path) as f:
            text = f.read()
        for part, label, before, n in quotes(text):
            line = lines_of.get(part, {}).get(label)
            where = "%s line %d" % (os.path.relpath(path, CHECKOUT), n)
            if line is None:
                failures.append("%s: it quotes \"%s\" of part %s, which no block holds" % (where, label, part))
            elif not before.endswith(line.figure):
                failures.append("%s: it quotes \"%s\" as \"%s\", and the block gives %s"
                                % (where, label, before.rstrip()[-len(line.figure) - 12:], line.figure))
    return failures


# ---- the commands the documents show

def shown_commands(paths):
    """Each command of the documents' blocks of shell: its words as the shell splits them, with
    continuation lines joined and comments left out, and a program named by a variable the block
    set before (`host=...`, then `$host render ...`) named by its value."""
    found = []
    variables = {}
    for path in paths:
        with open(path) as f:
            text = f.read()
        for _, info, body in fenced_blocks(text):
            if info not in ("sh", "bash", "shell"):
                continue
            joined = re.sub(r"\\\n\s*", " ", "\n".join(body) + "\n")
            for line in joined.splitlines():
                try:
                    words = shlex.split(line, comments=True)
                except ValueError:
                    continue
                if len(words) == 1 and re.match(r"[A-Za-z_][A-Za-z0-9_]*=", words[0]):
                    name, _, value = words[0].partition("=")
                    variables[name] = value
                elif words:
                    if words[0].startswith("$") and words[0][1:] in variables:
                        words[0] = variables[words[0][1:]]
                    found.append(words)
    return found


def shown_settings(paths, program, marker):
    """The words after the input and output of the first command of `program` (its last path name)
    that holds the word `marker`: the settings the documents give it."""
    for words in shown_commands(paths):
        names = [os.path.basename(w) for w in words]
        if program in names and marker in words:
            at = names.index(program) + 1
            if program == "cantorel-host":
                at += 1  # the command, render
            return words[at + 2:]
    raise SystemExit("readme_figures: no document shows a %s command with %s" % (program, marker))


# ---- the engine's figures

def write_wav(path, samples, rate=RATE):
    import numpy as np
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(rate)
        f.writeframes(np.round(np.clip(samples, -1.0, 1.0) * 32767).astype("<i2").tobytes())


def read_wav(path):
    import numpy as np
    with wave.open(path, "rb") as f:
        return np.frombuffer(f.readframes(f.getnframes()), "<i2") / 32768.0


def harmonics(pitch, amplitudes, seconds, level):
    """A tone of the given harmonics' amplitudes (sines from phase 0), its peak at LEVEL."""
    import numpy as np
    t = np.arange(int(seconds * RATE)) / RATE
    x = sum(a * np.sin(2 * np.pi * pitch * k * t) for k, a in enumerate(amplitudes, 1))
    return x / np.max(np.abs(x)) * level


def run(command):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("readme_figures: %s failed:\n%s" % (" ".join(command), done.stdout + done.stderr))
    return done.stdout + done.stderr


def pitch_rows(bayrender, path, out, settings, work):
    table = os.path.join(work, "pitch.csv")
    said = run([bayrender, path, out] + settings + ["--pitch", table])
    with open(table) as f:
        rows = [[float(v) for v in row] for row in list(csv.reader(f))[1:]]
    return rows, said


def a4_rows(rows):
    """The rows of the example phrase's A4, sung from 1.25 s: its readings about 0.2 s later."""
    return [row for row in rows if 1.55 <= row[0] <= 2.05]


def engine(bayrender, host, paths):
    import numpy as np
    work = tempfile.mkdtemp()
    tone = os.path.join(work, "tone.wav")
    out = os.path.join(work, "out.wav")
    phrase = os.path.join(CHECKOUT, "examples", "vocal-phrase.wav")

    # The latency bayrender prints at 44.1 kHz, and the read-outs before the first voice: the
    # middle of the range, and that times an octave.
    write_wav(tone, np.zeros(RATE // 2))
    rows, said = pitch_rows(bayrender, tone, out, ["pitchCorrectionOnOff=On"], work)
    print("latency of bayrender at 44.1 kHz: %s frames" % re.search(r"([0-9]+) frames", said).group(1))
    print('the input-pitch read-out before the first voice, "Normal (D2 - E6)": %.1f Hz' % rows[-1][1])
    rows, _ = pitch_rows(bayrender, tone, out, ["pitchCorrectionOnOff=On", "sourceType=Male (D2 - B4)"], work)
    print('the input-pitch read-out before the first voice, "Male (D2 - B4)": %.1f Hz' % rows[-1][1])
    rows, _ = pitch_rows(bayrender, tone, out, ["transposeOnOff=On", "PitchShift=1200"], work)
    print('the output-pitch read-out before the first voice, "Normal (D2 - E6)", an octave up: %.0f Hz' % rows[-1][2])

    # How much of a correction time a sine takes to close three quarters of its distance to its
    # note: from the block before the correction meter first moves to the first block at three
    # quarters of the largest correction, chromatic, 400 ms (a block is 0.029 of it).
    for pitch in (86.0, 224.0):
        write_wav(tone, np.concatenate([np.zeros(RATE // 2), harmonics(pitch, [1.0], 3.0, 0.5)]))
        rows, _ = pitch_rows(bayrender, tone, out,
                             ["pitchCorrectionOnOff=On", "scale=Chromatic", "pitchCorrectionTime=400"], work)
        meter = [(row[0], row[3]) for row in rows]
        first = next(i for i, (_, m) in enumerate(meter) if m != 0)
        most = max((m for _, m in meter), key=abs)
        reached = next(t for t, m in meter if abs(m) >= 0.75 * abs(most))
        label = "a sine at %g Hz corrected chromatically in 400 ms" % pitch
        print("%s, the correction: %.1f cents" % (label, most))
        print("%s, three quarters of it in: %.2f of the correction time" % (label, (reached - meter[first - 1][0]) / 0.4))

    # The samples clipped of a second of six harmonics at 1/k, 210 Hz, peaking at -0.1 dBFS,
    # corrected at once (C major: to A3, 80 cents up).
    write_wav(tone, harmonics(210.0, [1.0 / k for k in range(1, 7)], 1.0, 10 ** (-0.1 / 20)))
    said = run([host, "render", tone, out, "--set", "CrPi=On", "--set", "CrTm=0"])
    print("210 Hz, six harmonics at 1/k, peak -0.1 dBFS, corrected at once, clipped: %s samples"
          % re.search(r"([0-9]+) samples were clipped", said).group(1))

    # The first --pitch row that reads 330 Hz (within 1 %) after a step from 220 Hz at 1.000 s,
    # three harmonics at 1/k.
    t = np.arange(2 * RATE) / RATE
    phase = 2 * np.pi * np.cumsum(np.where(t < 1.0, 220.0, 330.0)) / RATE
    step = sum(np.sin(k * phase) / k for k in (1, 2, 3))
    write_wav(tone, step / np.max(np.abs(step)) * 0.5)
    rows, _ = pitch_rows(bayrender, tone, out, ["pitchCorrectionOnOff=On"], work)
    print("--pitch, 220 Hz stepping to 330 Hz at 1.000 s, three harmonics at 1/k, first read in the row of: %.3f s"
          % next(row[0] for row in rows if row[0] > 1.0 and abs(row[1] - 330.0) < 3.3))

    # Where noise goes under "Up Octave" (formants "Natural"): the median of its power spectrum,
    # in and out, for a band of noise of flat spectrum (numpy's generator, seed 7).
    rng = np.random.default_rng(7)
    for low, high in ((2000, 4000), (500, 1000)):
        frames = 3 * RATE
        bins = np.fft.rfftfreq(frames, 1.0 / RATE)
        spectrum = np.where((bins >= low) & (bins <= high), np.exp(2j * np.pi * rng.random(bins.size)), 0)
        noise = np.fft.irfft(spectrum, frames)
        write_wav(tone, noise / np.max(np.abs(noise)) * 0.5)
        run([host, "render", tone, out, "--set", "Transpose=On", "--set", "Pitch Transposition=Up Octave"])

        def median_hz(x):
            x = x[RATE // 2:-RATE // 2]
            power = np.abs(np.fft.rfft(x * np.hanning(x.size))) ** 2
            return np.fft.rfftfreq(x.size, 1.0 / RATE)[np.searchsorted(np.cumsum(power) / power.sum(), 0.5)]
        print('noise of %d-%d Hz under "Up Octave", its median moved: %+.0f cents'
              % (low, high, 1200 * np.log2(median_hz(read_wav(out)) / median_hz(read_wav(tone)))))

    # Sines rendered with make run's settings (key C, correction time 0), read again frame by frame
    # (2048 frames, a hop of 512) from their rising zero crossings, placed between samples: the
    # frame farthest from the sine's pitch, from 0.5 s on, and the output's level against the input's.
    for pitch in (440.0, 220.0):
        write_wav(tone, harmonics(pitch, [1.0], 5.0, 0.5))
        run([host, "render", tone, out, "--set", "pitchCorrectionOnOff=On", "--set", "key=C",
             "--set", "pitchCorrectionTime=0", "--element", "currentScaleIndex=1"])
        rendered = read_wav(out)
        farthest = 0.0
        for start in range(RATE // 2, rendered.size - 2048, 512):
            x = rendered[start:start + 2048]
            rising = np.nonzero((x[:-1] < 0) & (x[1:] >= 0))[0]
            crossings = rising + x[rising] / (x[rising] - x[rising + 1])
            hz = (crossings.size - 1) * RATE / (crossings[-1] - crossings[0])
            farthest = max(farthest, abs(1200 * np.log2(hz / pitch)))
        label = "a 5 s sine at %g Hz, the settings of make run" % pitch
        print("%s, the frame farthest from its pitch: %.1f cents" % (label, farthest))
        level = 20 * np.log10(np.sqrt(np.mean(rendered[RATE // 2:] ** 2)) / np.sqrt(np.mean(read_wav(tone)[RATE // 2:] ** 2)))
        print("%s, its level against the input's: %.1f dB" % (label, abs(level)))

    # Where the read-outs leave the middle of the range in the example phrase: its first voice.
    rows, _ = pitch_rows(bayrender, phrase, "/dev/null", ["pitchCorrectionOnOff=On"], work)
    print("the example phrase, its first voice read in the row of: %.2f s" % next(row[0] for row in rows if row[1] != rows[0][1]))

    # The example phrase's A4 (sung 1.25 to 1.9 s, about 40 cents sharp with vibrato): the
    # corrected pitch in cents from A4 over its rows, under the settings the README's bayrender
    # command gives together, and under those with one changed as the README says to try.
    together = [w for w in shown_settings(paths, "bayrender", "detune=-20") if "=" in w]
    for name, changed in (("", {}), (" but in D major", {"scale": "Major"}),
                          (" but at detune +20", {"detune": "20"}), (" but in 50 ms", {"pitchCorrectionTime": "50"})):
        settings = [w.split("=")[0] + "=" + changed.get(w.split("=")[0], w.split("=", 1)[1]) for w in together]
        rows, _ = pitch_rows(bayrender, phrase, "/dev/null", settings, work)
        cents = np.array([1200 * np.log2(row[2] / 440.0) for row in a4_rows(rows)])
        label = "the phrase's A4, the settings together%s" % name
        print("%s, corrected: %+.0f to %+.0f cents of A4" % (label, cents.min(), cents.max()))
        print("%s, its standard deviation: %.1f cents" % (label, cents.std()))
    rows, _ = pitch_rows(bayrender, phrase, "/dev/null",
                         ["pitchCorrectionOnOff=On", "sourceType=Lower Register (E0 - E4)"], work)
    print('the phrase\'s A4 under "Lower Register", the most correction: %.1f cents'
          % max(abs(row[3]) for row in a4_rows(rows)))

    # The phrase's A4 when a MIDI note takes A out of the scale, with the settings of the command
    # the reference shows: read back from the render by bayrender --pitch, chromatic.
    run([host, "render", phrase, out] + shown_settings(paths, "cantorel-host", "A3@0"))
    rows, _ = pitch_rows(bayrender, out, "/dev/null", ["pitchCorrectionOnOff=On", "scale=Chromatic"], work)
    print("the phrase's A4 with A taken out of the scale by --midi A3@0, read from the render: %.0f Hz"
          % float(np.median([row[1] for row in a4_rows(rows)])))
    subprocess.run(["rm", "-rf", work])


# ---- the measuring tools' figures

def measuring_tools(bayrender):
    """tools/measure/short-periods.py's reduced sweep, one job: its renders, the hops that came out
    as sung, the median farthest from its note, and how long it took; and the vibrato files of
    tools/measure/measure-pitch.py (`make measure`'s) at the first onset: the 95th percentile of
    their frames' distance from their notes, least to most over the five ranges."""
    import time
    command = ["/usr/bin/python3", os.path.join(CHECKOUT, "tools", "measure", "short-periods.py"),
               "--bayrender", bayrender, "--every", "10", "--onsets", "0,256", "--jobs", "1"]
    started = time.monotonic()
    said = run(command)
    seconds = time.monotonic() - started
    totals = re.search(r"^([0-9]+) renders, [0-9]+ hops on the note, ([0-9]+) as sung", said, re.M)
    medians = [abs(float(m)) for m in re.findall(r"([-+][0-9]+\.[0-9]) c at ", said)]
    label = "short-periods.py --every 10 --onsets 0,256 --jobs 1"
    print("%s, its time: %.0f s" % (label, seconds))
    print("%s: %s renders" % (label, totals.group(1)))
    print("%s, hops as sung: %s hops" % (label, totals.group(2)))
    print("%s, the median farthest from its note: %.1f cents" % (label, max(medians)))
    work = tempfile.mkdtemp()
    said = run(["/usr/bin/python3", os.path.join(CHECKOUT, "tools", "measure", "measure-pitch.py"),
                "--bayrender", bayrender, "--work", work, "--only", "vibrato"])
    p95 = [float(m) for m in re.findall(r"^[a-z]+-vibrato +[0-9]+ +[-0-9.]+ +([0-9.]+)", said, re.M)]
    print("measure-pitch.py --only vibrato, the five ranges' 95th percentiles off their notes: %.2f to %.2f cents"
          % (min(p95), max(p95)))
    subprocess.run(["rm", "-rf", work])


# ---- Google Benchmark's repetitions, as bands

def benchmarks(paths):
    for path in paths:
        with open(path) as f:
            runs = [b for b in json.load(f)["benchmarks"] if b.get("run_type") == "iteration"]
        names = []
        for b in runs:
            if b["run_name"] not in names:
                names.append(b["run_name"])
        for name in names:
            scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
            times = [b["cpu_time"] * scale[b["time_unit"]] for b in runs if b["run_name"] == name]
            unit = next(u for u in ("s", "ms", "us", "ns") if min(times) >= scale[u])
            # Three figures, and a whole number from 1000 on, never an exponent (rule 2 reads none).
            shown = lambda t: "%.0f" % t if t >= 1000 else "%.3g" % t
            print("  %s, CPU: %s to %s %s" % (name, shown(min(times) / scale[unit]), shown(max(times) / scale[unit]), unit))


def main(argv):
    if len(argv) >= 5 and argv[0] == "engine" and argv[1] == "--bayrender" and argv[3] == "--host":
        engine(argv[2], argv[4], documents(argv[5:]))
        return 0
    if len(argv) == 3 and argv[0] == "tools" and argv[1] == "--bayrender":
        measuring_tools(argv[2])
        return 0
    if len(argv) >= 2 and argv[0] == "benchmarks":
        benchmarks(argv[1:])
        return 0
    if len(argv) >= 3 and argv[0] == "compare":
        update = "--update" in argv[3:]
        return compare(argv[1], argv[2], documents([a for a in argv[3:] if a != "--update"]), update)
    if len(argv) >= 1 and argv[0] == "check":
        failures = check(documents(argv[1:]))
        for failure in failures:
            print("readme_figures: " + failure)
        return 1 if failures else 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
