#!/usr/bin/env python3
"""Counts the instructions the plug-in spends on a second of audio, for several builds side by side,
with valgrind's callgrind, which counts them alike on any machine and at any load.

The signals: the example phrase and measure-pitch.py's first espeak-ng voice (speech-male), each
at 8 and 44.1 kHz (`sox -D IN -b 16 OUT rate -v RATE`), through every type of the plug-in (the
stereo types given the signal on the left and at half its level on the right) and under every
range, as a user renders them with correction on at once:

  cantorel-host render IN OUT --type TYPE --set CrPi=On --set PiRa=R --set CrTm=0

A signal's instructions per second of audio are those of its render less those of a render of its
first 0.1 s (the host's start-up, which the render of a whole file spends too), over the seconds
between. Each line gives a signal, rate, type and range, each build's count (millions per second)
and the last build's against the first's (percent); the last lines give the largest and the mean of
those changes. The speech input is made once in a folder the script prints (--speech DIR reads it
again), since espeak-ng's output may differ from run to run.

Needs python3, valgrind, sox and espeak-ng. Usage:

  instructions.py [--jobs N] [--speech DIR] NAME=CANTOREL-HOST [NAME=CANTOREL-HOST ...]
"""

import argparse
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
PHRASE = os.path.join(HERE, "..", "..", "examples", "vocal-phrase.wav")
RATES = [8000, 44100]
TYPES = ["pmAS", "psAS", "pmRT", "psRT"]
RANGES = 5  # the "Pitch Range" control's values, 0 to 4
START = 0.1  # seconds: the short render whose count is the host's start-up


def measure_pitch():
    spec = importlib.util.spec_from_file_location("measure_pitch", os.path.join(HERE, "measure-pitch.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def run(command):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(command)}: status {done.returncode}: {done.stderr.strip()}")
    return done


def seconds_of(path):
    return float(run(["soxi", "-D", path]).stdout)


def make_inputs(folder, speech):
    """{(signal, rate, channels): path}: each signal at each rate, mono, stereo, and its first START s."""
    _, voice, pitch, text = measure_pitch().SPEECH[0]
    raw = os.path.join(speech, "speech-male-espeak.wav")
    if not os.path.exists(raw):
        run(["espeak-ng", "-v", voice, "-p", str(pitch), "-s", "150", "-w", raw, text])
    inputs = {}
    for signal, source in (("phrase", PHRASE), ("speech", raw)):
        for rate in RATES:
            mono = os.path.join(folder, f"{signal}-{rate}-1.wav")
            run(["sox", "-D", source, "-b", "16", mono, "rate", "-v", str(rate)])
            stereo = os.path.join(folder, f"{signal}-{rate}-2.wav")
            run(["sox", mono, stereo, "remix", "1", "1v0.5"])
            for channels, path in ((1, mono), (2, stereo)):
                start = path[:-4] + "-start.wav"
                run(["sox", path, start, "trim", "0", str(START)])
                inputs[(signal, rate, channels)] = (path, start)
    return inputs


def instructions(host, src, work, kind, source_range):
    out = os.path.join(work, "out.wav")
    log = run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={os.path.join(work, 'callgrind')}", host,
               "render", src, out, "--type", kind, "--set", "CrPi=On", "--set", f"PiRa={source_range}", "--set",
               "CrTm=0"]).stderr
    return int(re.search(r"refs:\s*([\d,]+)", log).group(1).replace(",", ""))


def per_second(job):
    host, (path, start), kind, source_range = job
    with tempfile.TemporaryDirectory() as work:
        whole = instructions(host, path, work, kind, source_range)
        first = instructions(host, start, work, kind, source_range)
    return (whole - first) / (seconds_of(path) - seconds_of(start))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("builds", nargs="+", metavar="NAME=CANTOREL-HOST")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--speech", default=None, metavar="DIR",
                        help="folder of the espeak-ng input: made there where missing, else read again")
    args = parser.parse_args()
    missing = [tool for tool in ("valgrind", "sox", "espeak-ng") if not shutil.which(tool)]
    if missing:
        raise SystemExit(f"instructions: needs {', '.join(missing)}")
    builds = [b.split("=", 1) for b in args.builds]
    args.speech = args.speech or tempfile.mkdtemp(prefix="speech-")
    os.makedirs(args.speech, exist_ok=True)
    print(f"speech input (espeak-ng's, read again with --speech): {args.speech}")
    with tempfile.TemporaryDirectory() as folder:
        inputs = make_inputs(folder, args.speech)
        cells = [(signal, rate, kind, r) for signal in ("phrase", "speech") for rate in RATES for kind in TYPES
                 for r in range(RANGES)]
        jobs = [(host, inputs[(signal, rate, 2 if kind[1] == "s" else 1)], kind, r)
                for signal, rate, kind, r in cells for _, host in builds]
        with ThreadPoolExecutor(args.jobs) as pool:
            counts = list(pool.map(per_second, jobs))
    names = [name for name, _ in builds]
    print(f"{'signal':<8}{'rate':>7}{'type':>6}{'range':>6}" + "".join(f"{n:>14}" for n in names) + "    change")
    changes = []
    for k, (signal, rate, kind, r) in enumerate(cells):
        row = counts[k * len(builds):(k + 1) * len(builds)]
        changes.append(100.0 * (row[-1] / row[0] - 1.0))
        print(f"{signal:<8}{rate:>7}{kind:>6}{r:>6}" + "".join(f"{c / 1e6:>14.3f}" for c in row) +
              f"{changes[-1]:>+9.2f} %")
    print(f"instructions per second of audio, {names[-1]} against {names[0]}: the largest change"
          f" {max(changes):+.2f} %, the mean {sum(changes) / len(changes):+.2f} %")
    return 0


if __name__ == "__main__":
    sys.exit(main())
