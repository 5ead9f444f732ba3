#!/usr/bin/env bash
# Makes again every figure in README.md that a measurement makes, each printed under the command
# that makes it, so that the README can be brought up to date after a change:
#   - the host programs as whole processes: bench/measure-hosts.sh (start-up, speed, memory, the
#     editor; beside the fat1 pitch corrector with --install);
#   - a second of audio at the highest sample rate the engine processes (10,485,759 Hz) through
#     bayrender, correction on and off: CPU seconds and peak memory;
#   - the in-process benchmarks the README quotes (Google Benchmark, CPU time);
#   - with --clean, the times of a clean clone held to two processors: `make run`, and CI's four
#     steps (`make test`, `make tsan`, `make test-release`, `make fuzz-build`, as .ci/run runs
#     them) with the longest test entry ctest reports. These take most of an hour.
#
#   bench/readme-figures.sh [--build DIR] [--install] [--clean] [--cpus LIST]
#
#   --build DIR   the release build folder (default build/release); `make build-release` makes it
#   --install     passed to bench/measure-hosts.sh: installs fat1 and lv2file and compares with them
#   --clean       also time the clean clones (of the committed HEAD, in a temporary folder)
#   --cpus LIST   the processors the clean clones are held to (default 0,1), as taskset takes them
#
# Times depend on the machine and on what else runs on it: the load average is printed with them.
# Needs what bench/measure-hosts.sh needs (python3, /usr/bin/time; valgrind for its instruction
# counts), and git and taskset (util-linux) for --clean.
set -euo pipefail

build=build/release
install=()
clean=no
cpus=0,1
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift ;;
    --install) install=(--install) ;;
    --clean) clean=yes ;;
    --cpus) cpus="$2"; shift ;;
    -h|--help) sed -n '2,23p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "readme-figures: unknown argument '$1'" >&2; exit 2 ;;
  esac
  shift
done
bayrender="$build/hosts/bayrender/bayrender"
[ -x "$bayrender" ] || { echo "readme-figures: no $bayrender; run make build-release" >&2; exit 1; }

# Readable by every user: the tests that act as another user run the clone's programs. A failed
# step's log is kept there.
work="$(mktemp -d)"
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT

section() {  # the command that makes what follows
  printf '\n== %s\n   (load average %s)\n' "$1" "$(cut -d' ' -f1-3 /proc/loadavg)"
}

section "bench/measure-hosts.sh --build $build --instructions ${install[*]}"
bench/measure-hosts.sh --build "$build" --instructions "${install[@]}"

# A second of a harmonic tone at 220 Hz at the highest rate: bayrender's CPU (user + system) and
# peak resident memory, correction on (key C, time 0) and off.
python3 - "$work/highest.wav" <<'PY'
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
  section "/usr/bin/time -f '%U %S %M' $bayrender IN-1s-at-10485759Hz.wav OUT.wav $settings"
  # shellcheck disable=SC2086
  /usr/bin/time -f '%U %S %M' -o "$work/time" "$bayrender" "$work/highest.wav" "$work/out.wav" $settings >/dev/null
  awk '{ printf "   %.2f s of CPU, %.0f MB peak resident memory\n", $1 + $2, $3 / 1024 }' "$work/time"
done

for bench in "bench_morwick_common_engine --benchmark_filter=BM_PsolaCorrection/transpose:0" \
             "bench_pluginwrappers_common_RTAS_NoUI --benchmark_filter=RealTimeStereo512|EditorFullDraw|EditorFirstFrame" \
             "bench_pluginwrappers_common_AUView"; do
  section "$build/bench/$bench"
  # shellcheck disable=SC2086
  "$build"/bench/$bench 2>/dev/null | grep -E '^Benchmark|[0-9] (ns|us|ms) '
done

[ "$clean" = yes ] || exit 0

# A clean clone of the committed HEAD, as a newcomer's: nothing built, nothing left from this tree.
clone() {  # folder
  git clone --quiet --no-local "$PWD" "$1"
}
# Minutes a command takes in the clone, held to the processors given, its log kept; the seconds
# are added to `total`.
total=0
timed() {  # folder log command...
  local folder="$1" log="$2"
  shift 2
  local start seconds
  start=$(date +%s)
  if ! (cd "$folder" && CI=true taskset -c "$cpus" "$@") >"$log" 2>&1; then
    trap - EXIT
    echo "readme-figures: '$*' failed; its log is $log" >&2
    exit 1
  fi
  seconds=$(($(date +%s) - start))
  total=$((total + seconds))
  awk -v s="$seconds" 'BEGIN { printf "   %.1f minutes\n", s / 60 }'
}
# The build steps ninja counted in a log; the time ctest reported running the tests there, and its
# longest test entry.
steps() { grep -o '^\[[0-9]*/[0-9]*\]' "$1" | tail -n 1 | sed 's|.*/||; s|]| build steps|'; }
longest() {
  sed -n 's/^Total Test time (real) = *\([0-9.]*\) sec.*/   running the tests: \1 s/p' "$1"
  grep -E 'Test +#[0-9]+: .* sec' "$1" | sed -E 's/.*Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec.*/\2 \1/' |
    sort -n | tail -n 1 | awk '{ printf "   longest test entry: %s, %.0f s\n", $2, $1 }'
}

section "taskset -c $cpus make run (a clean clone, JOBS = its processors)"
clone "$work/run"
timed "$work/run" "$work/run.log" make run
printf '   %s\n' "$(steps "$work/run.log")"

clone "$work/ci"
total=0
for step in "make test" "make tsan" "make test-release" "make fuzz-build"; do
  section "taskset -c $cpus $step (CI's step, in a clean clone after the steps before it)"
  # shellcheck disable=SC2086
  timed "$work/ci" "$work/ci-step.log" $step
  case "$step" in "make tsan" | "make fuzz-build") ;; *) longest "$work/ci-step.log" ;; esac
done
section "taskset -c $cpus bash .ci/run (the four steps above)"
awk -v s="$total" 'BEGIN { printf "   %.1f minutes\n", s / 60 }'
