#!/usr/bin/env python3
"""The figures of README.md that bench/readme-figures.sh makes with numpy, and its comparison of
each part it makes with the README's.

  readme_figures.py engine --bayrender PATH --host PATH
      the engine's figures the README gives beside its settings and file rules, each from
      generated tones through bayrender (`--pitch`) or cantorel-host, as a user would render them;
  readme_figures.py benchmarks FILE.json ...
      each benchmark's CPU time over its repetitions (Google Benchmark's JSON), as a band;
  readme_figures.py compare README PART OUTPUT
      compares the lines of OUTPUT with the block README.md marks `<!-- figures: PART -->`.

How a figure is compared (README.md, "Measuring", says the same): a band, "A to B", is a time or
a ratio of times, whose spread over the rounds the load decides; it has moved when the band now
made does not overlap the README's (a single time made now is a band of one). Any other number is
a count, a size or a figure of the engine's output, which the load does not move; it has moved
when it lies more than COUNT_TOLERANCE from the README's. Each line is matched by its words (and
lines of the same words by their order); lines that begin with "ok" or "FAILED" are bounds that
bench/measure-hosts.sh judges itself, and are not compared, nor are the command lines ("== ...")
and the load average.

Needs python3 and numpy (the Debian packages python3 and python3-numpy).
"""

import csv
import json
import os
import re
import subprocess
import sys
import tempfile
import wave

COUNT_TOLERANCE = 0.03  # a count may move this far (a fraction of the README's) and still agree
RATE = 44100

# A number as the scripts print them (a sign, thousands' commas, a fraction), and a band of two.
NUMBER = r"[-+]?[0-9][0-9,]*(?:\.[0-9]+)?"
TOKEN = re.compile(r"(%s)(?: to (%s))?" % (NUMBER, NUMBER))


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


def engine(bayrender, host):
    import numpy as np
    work = tempfile.mkdtemp()
    tone = os.path.join(work, "tone.wav")
    out = os.path.join(work, "out.wav")

    # The latency bayrender prints at 44.1 kHz.
    write_wav(tone, harmonics(220.0, [1.0], 0.5, 0.5))
    _, said = pitch_rows(bayrender, tone, out, ["pitchCorrectionOnOff=On"], work)
    print("latency of bayrender at 44.1 kHz: %s frames" % re.search(r"([0-9]+) frames", said).group(1))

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
        print("a sine at %g Hz corrected chromatically in 400 ms by %.1f cents: three quarters in %.2f of it"
              % (pitch, most, (reached - meter[first - 1][0]) / 0.4))

    # The samples clipped of a second of six harmonics at 1/k, 210 Hz, peaking at -0.1 dBFS,
    # corrected at once (C major: to A3, 80 cents up).
    write_wav(tone, harmonics(210.0, [1.0 / k for k in range(1, 7)], 1.0, 10 ** (-0.1 / 20)))
    said = run([host, "render", tone, out, "--set", "CrPi=On", "--set", "CrTm=0"])
    print("210 Hz, six harmonics at 1/k, peak -0.1 dBFS, corrected at once: %s samples clipped"
          % re.search(r"([0-9]+) samples were clipped", said).group(1))

    # The first --pitch row that reads 330 Hz (within 1 %) after a step from 220 Hz at 1.000 s,
    # three harmonics at 1/k.
    t = np.arange(2 * RATE) / RATE
    phase = 2 * np.pi * np.cumsum(np.where(t < 1.0, 220.0, 330.0)) / RATE
    step = sum(np.sin(k * phase) / k for k in (1, 2, 3))
    write_wav(tone, step / np.max(np.abs(step)) * 0.5)
    rows, _ = pitch_rows(bayrender, tone, out, ["pitchCorrectionOnOff=On"], work)
    print("--pitch, 220 Hz stepping to 330 Hz at 1.000 s, three harmonics at 1/k: read at %.3f s"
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
        print('noise of %d-%d Hz under "Up Octave": its median moved %+.0f cents'
              % (low, high, 1200 * np.log2(median_hz(read_wav(out)) / median_hz(read_wav(tone)))))

    # The example phrase's A4 (sung 1.25 to 1.9 s, about 40 cents sharp with vibrato; its rows
    # about 0.2 s later): the corrected pitch in cents from A4, least to most over its rows, under
    # the README's "settings together" and what it says to change; and the correction under a range
    # that does not hold it.
    phrase = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "vocal-phrase.wav")
    together = ["key=D", "scale=Minor", "sourceType=Male (D2 - B4)", "pitchCorrectionTime=400", "detune=-20"]
    for name, changed in (("", {}), (" but in D major", {"scale": "Major"}),
                          (" but at detune +20", {"detune": "20"}), (" but in 50 ms", {"pitchCorrectionTime": "50"})):
        settings = [s.split("=")[0] + "=" + changed.get(s.split("=")[0], s.split("=", 1)[1]) for s in together]
        rows, _ = pitch_rows(bayrender, phrase, "/dev/null", ["pitchCorrectionOnOff=On"] + settings, work)
        cents = np.array([1200 * np.log2(row[2] / 440.0) for row in rows if 1.55 <= row[0] <= 2.05])
        print("the phrase's A4, the example's settings%s: %+.0f cents of A4 up to %+.0f, sd %.1f"
              % (name, cents.min(), cents.max(), cents.std()))
    rows, _ = pitch_rows(bayrender, phrase, "/dev/null",
                         ["pitchCorrectionOnOff=On", "sourceType=Lower Register (E0 - E4)"], work)
    print('the phrase\'s A4 under "Lower Register": corrected by %.1f cents at most'
          % max(abs(row[3]) for row in rows if 1.55 <= row[0] <= 2.05))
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
            print("  %-56s %.3g to %.3g %s CPU" % (name, min(times) / scale[unit], max(times) / scale[unit], unit))


# ---- the comparison

def marked_block(readme, part):
    """The lines of the fenced block after `<!-- figures: PART -->`."""
    lines = readme.splitlines()
    marker = "<!-- figures: %s -->" % part
    if marker not in lines:
        sys.exit("readme_figures: README.md has no block marked %s" % marker)
    i = lines.index(marker) + 1
    while not lines[i].lstrip().startswith("```"):
        i += 1
    block = []
    for line in lines[i + 1:]:
        if line.lstrip().startswith("```"):
            return block
        block.append(line)
    sys.exit("readme_figures: the block marked %s has no end" % marker)


def shape(line):
    """A line with each number or band made one mark: the words that name its figures."""
    return TOKEN.sub("#", line).strip()


def figures(line):
    """Each number of a line: (low, high) for a band, (value, None) for any other."""
    value = lambda text: float(text.replace(",", ""))
    return [(value(a), value(b) if b else None) for a, b in TOKEN.findall(line)]


def agrees(readme, now):
    (r_low, r_high), (n_low, n_high) = readme, now
    if r_high is not None or n_high is not None:  # a band: overlap
        return max(r_low, n_low) <= min(r_high if r_high is not None else r_low,
                                        n_high if n_high is not None else n_low)
    if r_low == 0:
        return n_low == 0
    return abs(n_low - r_low) <= COUNT_TOLERANCE * abs(r_low)


def keyed(lines):
    """The figure lines of a part, each keyed by its shape and how many lines of that shape came
    before it: lines of one shape (a time under each of several commands) are told apart by order.
    The command lines ("== ...") and the load average are not figures."""
    seen, keys = {}, []
    for line in lines:
        if line.strip() and not re.match(r"\s*(==|ok\b|FAILED\b|\(load average)", line):
            n = seen[shape(line)] = seen.get(shape(line), -1) + 1
            keys.append(((shape(line), n), line.rstrip()))
    return keys


def compare(readme_path, part, output_path):
    with open(readme_path) as f:
        theirs = dict(keyed(marked_block(f.read(), part)))
    with open(output_path) as f:
        ours = keyed(f.read().splitlines())
    told, moved = len(theirs), 0
    for key, line in ours:
        old = theirs.pop(key, None)
        if old is None:
            print("  moved   not in README.md: %s" % line.strip())
            moved += 1
        elif not all(agrees(r, n) for r, n in zip(figures(old), figures(line))):
            print("  moved   README.md: %s\n          now:       %s" % (old.strip(), line.strip()))
            moved += 1
    for old in theirs.values():
        print("  moved   README.md has, not made now: %s" % old.strip())
        moved += 1
    print("  %s: %d of the README's %d lines of figures moved" % (part, moved, told))
    return 1 if moved else 0


def main(argv):
    if len(argv) >= 5 and argv[0] == "engine" and argv[1] == "--bayrender" and argv[3] == "--host":
        engine(argv[2], argv[4])
        return 0
    if len(argv) >= 2 and argv[0] == "benchmarks":
        benchmarks(argv[1:])
        return 0
    if len(argv) == 4 and argv[0] == "compare":
        return compare(argv[1], argv[2], argv[3])
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
