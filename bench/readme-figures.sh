#!/usr/bin/env bash
# Makes again every figure in README.md and docs/*.md that a measurement makes, and compares each
# with the documents': each part's figures are printed under the command that makes them, and then
# each line that moved beyond what the rules allow (bench/readme_figures.py holds them, and
# docs/measuring.md says them), with the documents' figure beside it. The documents keep each
# part's figures in blocks marked `<!-- figures: PART -->`, which hold what this script prints for
# that part, and the prose quotes a line's figure with `<!-- figure PART: LABEL -->` after it. With
# --update it writes the figures made now into the blocks and the quotes. The parts:
#   hosts      the host programs as whole processes: bench/measure-hosts.sh (start-up, speed,
#              memory, the editor; beside the fat1 pitch corrector, which --install installs);
#   engine     the engine's figures the documents give beside their settings and file rules
#              (latency, read-outs, correction time, clipping, the --pitch rows' delay, noise under a
#              transposition, the example's A4 under the settings the README shows:
#              bench/readme_figures.py), and a second of audio at the highest sample rate the engine
#              processes (10,485,759 Hz) through bayrender, correction on and off;
#   tools      the measuring tools' figures the documents quote: tools/measure/short-periods.py's
#              reduced sweep and measure-pitch.py's vibrato files (bench/readme_figures.py tools;
#              aubio-tools, which `make measure` installs, reads the vibrato files);
#   benchmarks the in-process benchmarks the documents quote (Google Benchmark, CPU time);
#   clean      with --clean only: the times of a clean clone held to two processors, `make run`
#              and CI's four steps (`make test`, `make tsan`, `make test-release`, `make fuzz-build`,
#              as .ci/run runs them) with the build steps ninja counted, the tests that passed
#              and the longest test entry ctest reports. These take one to several hours
#              (docs/measuring.md gives the times).
# It exits with status 1 when a figure moved (or a step it ran failed), 0 when every one agrees.
#
#   bench/readme-figures.sh [--build DIR] [--runs N] [--install] [--clean] [--cpus LIST] [--only PART]
#                           [--update]
#
#   --build DIR   the release build folder (default build/release); `make build-release` makes it
#   --runs N      rounds of bench/measure-hosts.sh's timings (default 11, as the README's figures)
#   --install     passed to bench/measure-hosts.sh: installs fat1 and lv2file and compares with them
#   --clean       also time the clean clones (of the committed HEAD, in a temporary folder)
#   --cpus LIST   the processors the clean clones are held to (default 0,1), as taskset takes them
#   --only PART   make and compare that part alone (hosts, engine, tools, benchmarks or clean)
#   --update      write the figures made now into the documents (a time's band widened to take in
#                 the one made now); a line no block holds yet is printed for a block to be given
#
# Times depend on the machine and on what else runs on it: the load average is printed with them.
# Needs what bench/measure-hosts.sh needs (python3, /usr/bin/time; valgrind for its instruction
# counts), numpy (Debian's python3-numpy), aubio-tools for the tools part, and git and taskset
# (util-linux) for --clean.
set -euo pipefail

build=build/release
runs=11
install=()
clean=no
cpus=0,1
only=""
update=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift ;;
    --runs) runs="$2"; shift ;;
    --install) install=(--install) ;;
    --clean) clean=yes ;;
    --cpus) cpus="$2"; shift ;;
    --only) only="$2"; shift ;;
    --update) update=(--update) ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "readme-figures: unknown argument '$1'" >&2; exit 2 ;;
  esac
  shift
done
case "$only" in ""|hosts|engine|tools|benchmarks) ;; clean) clean=yes ;;
  *) echo "readme-figures: no part '$only' (hosts, engine, tools, benchmarks, clean)" >&2; exit 2 ;;
esac
bayrender="$build/hosts/bayrender/bayrender"
host="$build/hosts/cantorel-host/cantorel-host"
[ -x "$bayrender" ] || { echo "readme-figures: no $bayrender; run make build-release" >&2; exit 1; }
# Debian's interpreter, whose numpy is Debian's python3-numpy: not whichever python3 comes first.
python=/usr/bin/python3
"$python" -c 'import numpy' 2>/dev/null || { echo "readme-figures: $python has no numpy (Debian package python3-numpy)" >&2; exit 1; }

# Readable by every user: the tests that act as another user run the clone's programs. A failed
# step's log is kept there.
work="$(mktemp -d)"
chmod 755 "$work"
trap '[ -e "$work/keep" ] || rm -rf "$work"' EXIT

section() {  # the command that makes what follows
  printf '\n== %s\n   (load average %s)\n' "$1" "$(cut -d' ' -f1-3 /proc/loadavg)"
}
# Whether a part is made this run.
making() { [ -z "$only" ] || [ "$only" = "$1" ]; }
# The figures of a part, kept as they are printed, compared with the documents' blocks for it.
moved=0
compare() {  # part
  printf '\n-- compared with README.md and docs/*.md\n'
  "$python" bench/readme_figures.py compare "$1" "$work/$1.txt" "${update[@]}" || moved=1
}

if making hosts; then
  {
    section "bench/measure-hosts.sh --build $build --runs $runs --instructions ${install[*]}"
    bench/measure-hosts.sh --build "$build" --runs "$runs" --instructions "${install[@]}"
  } | tee "$work/hosts.txt"
  compare hosts
fi

if making engine; then
  {
    section "bench/readme_figures.py engine (bayrender --pitch and cantorel-host of $build)"
    "$python" bench/readme_figures.py engine --bayrender "$bayrender" --host "$host"
    # A second of a harmonic tone at 220 Hz at the highest rate: bayrender's CPU (user + system) and
    # peak resident memory, least to most of three runs, correction on (key C, time 0) and off.
    "$python" - "$work/highest.wav" <<'PY'
import array, math, sys, wave
rate, size = 10485759, 4096
table = [int(12000 * sum(math.sin(2 * math.pi * k * i / size) / k for k in (1, 2, 3))) for i in range(size)]
step = 220.0 * size / rate
with wave.open(sys.argv[1], 'wb') as f:
    f.setnchannels(1); f.setsampwidth(2); f.setframerate(rate)
    f.writeframes(array.array('h', (table[int(n * step) % size] for n in range(rate))).tobytes())
PY
    for settings in "pitchCorrectionOnOff=On key=C pitchCorrectionTime=0" "pitchCorrectionOnOff=Bypass"; do
      # shellcheck disable=SC2086
      section "/usr/bin/time bayrender, three runs of a second at 10,485,759 Hz: $settings"
      for _ in 1 2 3; do
        # shellcheck disable=SC2086
        /usr/bin/time -f '%U %S %M' -o "$work/time" "$bayrender" "$work/highest.wav" "$work/out.wav" $settings >/dev/null
        cat "$work/time"
      done | awk -v settings="$settings" '
          { cpu = $1 + $2; if (NR == 1 || cpu < lo) lo = cpu; if (cpu > hi) hi = cpu
            if (NR == 1 || $3 < least) least = $3; if ($3 > most) most = $3 }
          END { printf "   a second at 10,485,759 Hz, %s, CPU: %.2f to %.2f s\n", settings, lo, hi
                printf "   a second at 10,485,759 Hz, %s, peak memory: %.0f to %.0f MB\n", settings, least / 1024,
                       most / 1024 }'
    done
  } | tee "$work/engine.txt"
  compare engine
fi

if making tools; then
  command -v aubiopitch >/dev/null || { echo "readme-figures: the tools part needs aubiopitch (Debian package aubio-tools)" >&2; exit 1; }
  {
    section "bench/readme_figures.py tools (tools/measure/short-periods.py and measure-pitch.py through $bayrender)"
    "$python" bench/readme_figures.py tools --bayrender "$bayrender"
  } | tee "$work/tools.txt"
  compare tools
fi

if making benchmarks; then
  {
    for bench in "bench_morwick_common_engine --benchmark_filter=BM_PsolaCorrection/transpose:0" \
                 "bench_pluginwrappers_common_RTAS_NoUI --benchmark_filter=RealTimeStereo512|EditorFullDraw|EditorFirstFrame" \
                 "bench_pluginwrappers_common_AUView"; do
      section "$bench --benchmark_repetitions=3"
      # shellcheck disable=SC2086
      "$build"/bench/$bench --benchmark_repetitions=3 --benchmark_format=json >"$work/bench.json" 2>/dev/null
      "$python" bench/readme_figures.py benchmarks "$work/bench.json"
    done
  } | tee "$work/benchmarks.txt"
  compare benchmarks
fi

if [ "$clean" = yes ]; then
  # A clean clone of the committed HEAD, as a newcomer's: nothing built, nothing left from this tree.
  clone() {  # folder
    git clone --quiet --no-local "$PWD" "$1"
  }
  # Minutes a command takes in the clone, held to the processors given, its log kept; the seconds
  # are added to `total`. Each line names its step, so that a step left out of the documents' blocks
  # leaves the others' lines as they are.
  held="held to $(taskset -c "$cpus" nproc) processors"
  total=0
  timed() {  # folder log label command...
    local folder="$1" log="$2" label="$3"
    shift 3
    local start seconds
    start=$(date +%s)
    # No compiler cache, as CI has none: a cold build.
    if ! (cd "$folder" && CI=true taskset -c "$cpus" env -u CMAKE_C_COMPILER_LAUNCHER -u CMAKE_CXX_COMPILER_LAUNCHER \
          "$@") >"$log" 2>&1; then
      touch "$work/keep"
      echo "readme-figures: '$*' failed; its log is $log" >&2
      exit 1
    fi
    seconds=$(($(date +%s) - start))
    total=$((total + seconds))
    awk -v label="$label" -v s="$seconds" 'BEGIN { printf "   %s: %.1f minutes\n", label, s / 60 }'
  }
  # The build steps ninja counted in a log (the last of its builds), the tests ctest ran and passed
  # there, the time it reported running them, and its longest test entry.
  steps() {  # log step
    grep -o '^\[[0-9]*/[0-9]*\]' "$1" | tail -n 1 | sed "s|.*/|   $2, its build: |; s|]| build steps|"
  }
  tests() {  # log step
    sed -n "s/.* \([0-9]*\) tests failed out of \([0-9]*\)$/\1 \2/p" "$1" |
      awk -v step="$2" '{ printf "   %s, its tests: %d tests of %d passed\n", step, $2 - $1, $2 }'
    sed -n "s/^Total Test time (real) = *\([0-9.]*\) sec.*/   $2, running the tests: \1 s/p" "$1"
    grep -E 'Test +#[0-9]+: .* sec' "$1" | sed -E 's/.*Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec.*/\2 \1/' |
      sort -n | tail -n 1 | awk -v step="$2" '{ printf "   %s, the longest test entry: %.0f s (%s)\n", step, $1, $2 }'
  }
  {
    section "taskset -c $cpus make run (a clean clone, JOBS = its processors)"
    clone "$work/run"
    timed "$work/run" "$work/run.log" "make run from a clean clone, $held" make run
    steps "$work/run.log" "make run"

    clone "$work/ci"
    total=0
    for step in "make test" "make tsan" "make test-release" "make fuzz-build"; do
      section "taskset -c $cpus $step (CI's step, in a clean clone after the steps before it)"
      if [ "$step" = "make test" ]; then label="make test from a clean clone, $held"; else label="$step, $held"; fi
      # shellcheck disable=SC2086
      timed "$work/ci" "$work/ci-step.log" "$label" $step
      steps "$work/ci-step.log" "$step"
      case "$step" in "make test" | "make test-release") tests "$work/ci-step.log" "$step" ;; esac
    done
    section "taskset -c $cpus bash .ci/run (the four steps above)"
    awk -v s="$total" -v held="$held" 'BEGIN { printf "   .ci/run from a clean clone, %s: %.1f minutes\n", held, s / 60 }'
  } | tee "$work/clean.txt"
  compare clean
fi

if [ "$moved" = 0 ]; then
  printf '\nreadme-figures: every figure made agrees with README.md\n'
else
  printf '\nreadme-figures: figures moved (above): bring README.md and docs/ up to date with them (--update)\n'
fi
exit "$moved"
