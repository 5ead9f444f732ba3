#!/usr/bin/env bash
# The host programs measured as a user meets them: whole processes on the command line, timed by
# the kernel's accounting of each process, on generated sung-like tones with correction on (key C,
# time 0). It prints
#   - start-up: the CPU (user + system) of a render of 0.1 s, least to most over N rounds, and its
#     page faults (the median; memory first touched costs more than most instructions), beside
#     the fastest open-source peer's: the fat1 pitch corrector run by the LV2 file host lv2file on
#     the same file in the same rounds (a round runs each program once, so that a change in the
#     machine's load falls on all alike); with --instructions the instructions of that render
#     (valgrind's callgrind, which counts them repeatably), fat1's too;
#   - speed: CPU per second of audio on a minute, mono and stereo, least to most over N rounds, and
#     fat1's on the mono minute in the same rounds;
#   - memory: the peak resident memory of a render of 20 minutes of stereo to a file and to the
#     standard output, least to most over three runs each, which must lie within 2 MB of each other
#     (the least of each);
#   - the editor: the peak memory of `cantorel-host editor` and `cantorel-auhost editor` after a
#     script line `wait 10` and after `wait 86400` (one virtual day), least to most over three runs
#     each, within 5 MB of each other (the least of each).
# It ends with status 1 when one of the project's own bounds is broken: those two. The comparisons
# with fat1 are reported as ratios (this program's CPU over fat1's round by round, least to most,
# which hold better across machines than the seconds) and judge nothing. `make bench` runs it after the
# benchmark programs.
#
#   bench/measure-hosts.sh [--build DIR] [--runs N] [--instructions] [--install]
#
#   --build DIR      the release build folder (default build/release)
#   --runs N         rounds of the start-up and speed timings (default 5)
#   --instructions   also count the start-up's instructions (valgrind must be installed)
#   --install        installs fat1 and lv2file first (Debian packages x42-plugins and lv2file)
#
# Needs python3 (the tones, and wait4 for exact CPU times) and /usr/bin/time (peak memory: a
# process measured from a small parent of its own, as Linux counts a forked process's memory of
# its parent into its peak); the Debian packages python3 and time.
set -euo pipefail

build=build/release
runs=5
instructions=no
install=no
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift ;;
    --runs) runs="$2"; shift ;;
    --instructions) instructions=yes ;;
    --install) install=yes ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "measure-hosts: unknown argument '$1'" >&2; exit 2 ;;
  esac
  shift
done

host="$build/hosts/cantorel-host/cantorel-host"
auhost="$build/hosts/cantorel-auhost/cantorel-auhost"
bayrender="$build/hosts/bayrender/bayrender"
for tool in python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "measure-hosts: $tool is missing (Debian packages python3, time)" >&2; exit 1; }
done
for program in "$host" "$auhost" "$bayrender"; do
  [ -x "$program" ] || { echo "measure-hosts: no $program; run make build-release" >&2; exit 1; }
done
if [ "$instructions" = yes ] && ! command -v valgrind >/dev/null; then
  echo "measure-hosts: --instructions needs valgrind" >&2
  exit 1
fi

if [ "$install" = yes ]; then
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  # To stderr: what it prints on the standard output is the figures alone.
  $sudo apt-get update >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends x42-plugins lv2file >&2
fi
fat1_uri='http://gareus.org/oss/lv2/fat1#scales'
have_fat1=yes
if ! command -v lv2file >/dev/null || ! { lv2file -l 2>/dev/null || true; } | grep -F "$fat1_uri" >/dev/null; then
  have_fat1=no
  echo "note: fat1 or lv2file is not installed (--install installs them); fat1 is left out" >&2
fi
# fat1 as a user runs it on a file: correction on, key C major, the fastest correction. lv2file
# will not write over a file, so its output goes to a name of its own, removed before each run.
fat1=(lv2file -b 512 -p mode:0 -p scale:1 -p corr:1 -p filter:0.02 -p fastmode:0 -o)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A voice-like tone: bright harmonics (1/k up to about 8 kHz) gliding between notes a little off the
# scale, with vibrato and a short breath every other note; 44.1 kHz, 16-bit.
make_voice() {  # seconds channels path
  python3 - "$1" "$2" "$3" <<'PY'
import math, random, struct, sys, wave
seconds, channels, path = float(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
rate, size = 44100, 4096
table = [sum(math.sin(2 * math.pi * k * i / size) / k for k in range(1, 27)) for i in range(size)]
peak = max(abs(v) for v in table)
table = [v / peak for v in table]
notes = [196.0, 224.0, 251.0, 262.0, 300.0, 327.0, 250.0, 215.0]
note_frames = rate // 2
random.seed(12345)
hz, phase, out = notes[0], 0.0, bytearray()
pack = struct.Struct('<h').pack
for n in range(int(seconds * rate)):
    note, within = (n // note_frames) % len(notes), n % note_frames
    hz += (notes[note] - hz) * 0.0005
    phase = (phase + hz * 2.0 ** (0.3 / 12.0 * math.sin(2 * math.pi * 5.5 * n / rate)) / rate) % 1.0
    pause = note % 2 == 1 and within > note_frames * 9 // 10
    value = (0.0 if pause else 0.4 * table[int(phase * size)]) + (random.random() - 0.5) * 0.01
    out += pack(int(max(-1.0, min(1.0, value)) * 32767)) * channels
with wave.open(path, 'wb') as f:
    f.setnchannels(channels); f.setsampwidth(2); f.setframerate(rate); f.writeframes(bytes(out))
PY
}

# A longer file: the minute repeated.
repeat_file() {  # source times path
  python3 - "$1" "$2" "$3" <<'PY'
import sys, wave
source, times, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
with wave.open(source, 'rb') as f:
    params, frames = f.getparams(), f.readframes(f.getnframes())
with wave.open(path, 'wb') as f:
    f.setparams(params)
    for _ in range(times):
        f.writeframes(frames)
PY
}

echo "Generating the test files in $work ..." >&2
make_voice 0.1 1 "$work/short.wav"
make_voice 60 1 "$work/mono.wav"
make_voice 60 2 "$work/stereo.wav"
repeat_file "$work/stereo.wav" 20 "$work/stereo-20min.wav"
correction=(--set pitchCorrectionOnOff=On --set key=C --set pitchCorrectionTime=0)

# Peak resident memory (kB) of one run, its standard output to /dev/null.
peak_kb() {  # command...
  /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null 2>"$work/stderr" || { cat "$work/stderr" >&2; exit 1; }
  tail -n 1 "$work/peak"
}
# The least and the most peak resident memory (kB) over MEMORY_ROUNDS runs, "LEAST to MOST". The
# same run peaks differently from run to run, by up to a tenth: the pages of a program and its
# libraries already in the page cache are mapped with their neighbours when one is touched, so a
# program just built, whose pages the cache holds, peaks higher than one read from the disk.
MEMORY_ROUNDS=3
peak_band() {  # command...
  local round
  for round in $(seq "$MEMORY_ROUNDS"); do peak_kb "$@"; done | sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 }
    END { printf "%d to %d", lo, hi }'
}

status=0
check() {  # description value bound
  if awk "BEGIN { exit !($2 <= $3) }"; then
    printf '  ok      %s: %s (at most %s)\n' "$1" "$2" "$3"
  else
    printf '  FAILED  %s: %s (at most %s)\n' "$1" "$2" "$3"
    status=1
  fi
}

# The least and most CPU seconds (user + system, from wait4), the median of the page faults and each
# round's seconds (joined by commas) of named commands, run round by round, each once a round, their
# output to /dev/null; a command's "{out}" is a fresh output's name.
rounds() {  # runs name command [--- name command ...]
  python3 - "$work" "$@" <<'PY'
import os, subprocess, sys
work, runs, rest = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
commands, current = [], None
for word in rest:
    if word == '---':
        current = None
    elif current is None:
        current = (word, [])
        commands.append(current)
    else:
        current[1].append(word)
times = {name: [] for name, _ in commands}
faults = {name: [] for name, _ in commands}
for _ in range(runs):
    for name, command in commands:
        out = os.path.join(work, 'rounds-out.wav')
        if os.path.exists(out):
            os.unlink(out)
        child = subprocess.Popen([out if w == '{out}' else w for w in command],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        err = child.stderr.read()
        _, status, usage = os.wait4(child.pid, 0)
        if status != 0:
            sys.stderr.write(name + ': ' + err.decode(errors='replace'))
            sys.exit(1)
        times[name].append(usage.ru_utime + usage.ru_stime)
        faults[name].append(usage.ru_minflt + usage.ru_majflt)
for name, _ in commands:
    t, f = sorted(times[name]), sorted(faults[name])
    print(name, '%.4f' % t[0], '%.4f' % t[-1], f[len(f) // 2],
          ','.join('%.6f' % s for s in times[name]))
PY
}

echo "Start-up, a render of 0.1 s as a whole process, $runs rounds"
startup=(pmRT "$host" render "$work/short.wav" "{out}" --type pmRT "${correction[@]}"
         --- pmAS "$host" render "$work/short.wav" "{out}" --type pmAS "${correction[@]}"
         --- bayrender "$bayrender" "$work/short.wav" "{out}" pitchCorrectionOnOff=On key=C pitchCorrectionTime=0
         --- types "$host" types)
[ "$have_fat1" = yes ] && startup+=(--- fat1 "${fat1[@]}" "{out}" -i "$work/short.wav" "$fat1_uri")
rounds "$runs" "${startup[@]}" >"$work/startup"
declare -A least most faults each
while read -r name l h f e; do least[$name]=$l; most[$name]=$h; faults[$name]=$f; each[$name]=$e; done <"$work/startup"
row() {  # label name
  printf '  start-up CPU, %s: %s to %s s\n' "$1" "${least[$2]}" "${most[$2]}"
  printf '  start-up page faults, %s: %s\n' "$1" "${faults[$2]}"
}
row "cantorel-host render --type pmRT" pmRT
row "cantorel-host render --type pmAS" pmAS
row "bayrender" bayrender
row "cantorel-host types" types
# A peer's figure beside ours, as the ratios of the rounds, least to most: reported, not a bound.
ratio() {  # description ours theirs (each round's seconds, joined by commas)
  printf '  ratio of %s: %s\n' "$1" "$(awk -v a="$2" -v b="$3" 'BEGIN {
    n = split(a, x, ","); split(b, y, ",")
    for (i = 1; i <= n; i++) { r = x[i] / y[i]; if (i == 1 || r < lo) lo = r; if (i == 1 || r > hi) hi = r }
    printf "%.2f to %.2f", lo, hi }')"
}
if [ "$have_fat1" = yes ]; then
  row "fat1 (lv2file -b 512)" fat1
  ratio "start-up CPU, cantorel-host render --type pmRT over fat1, round by round" "${each[pmRT]}" "${each[fat1]}"
fi
if [ "$instructions" = yes ]; then
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind" "$host" render "$work/short.wav" "$work/out.wav" \
    --type pmRT "${correction[@]}" >/dev/null 2>"$work/valgrind"
  printf '  instructions, cantorel-host render --type pmRT of 0.1 s: %s\n' \
    "$(sed -n 's/.*refs: *//p' "$work/valgrind")"
  if [ "$have_fat1" = yes ]; then
    rm -f "$work/fat1.wav"
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind" "${fat1[@]}" "$work/fat1.wav" -i "$work/short.wav" \
      "$fat1_uri" >/dev/null 2>"$work/valgrind"
    printf '  instructions, fat1 of 0.1 s: %s\n' "$(sed -n 's/.*refs: *//p' "$work/valgrind")"
  fi
fi

echo "Speed, a minute of audio, $runs rounds"
speed=(pmRT "$host" render "$work/mono.wav" "{out}" --type pmRT "${correction[@]}"
       --- pmAS "$host" render "$work/mono.wav" "{out}" --type pmAS "${correction[@]}"
       --- psRT "$host" render "$work/stereo.wav" "{out}" --type psRT "${correction[@]}"
       --- bayrender "$bayrender" "$work/mono.wav" "{out}" pitchCorrectionOnOff=On key=C pitchCorrectionTime=0)
[ "$have_fat1" = yes ] && speed+=(--- fat1 "${fat1[@]}" "{out}" -i "$work/mono.wav" "$fat1_uri")
rounds "$runs" "${speed[@]}" >"$work/speed"
while read -r name l h f e; do least[$name]=$l; most[$name]=$h; each[$name]=$e; done <"$work/speed"
per_second() {  # label name
  printf '  CPU per second of audio, %s: %s ms\n' "$1" \
    "$(awk "BEGIN { printf \"%.2f to %.2f\", 1000 * ${least[$2]} / 60, 1000 * ${most[$2]} / 60 }")"
}
per_second "cantorel-host render --type pmRT" pmRT
per_second "cantorel-host render --type pmAS" pmAS
per_second "cantorel-host render --type psRT" psRT
per_second "bayrender" bayrender
if [ "$have_fat1" = yes ]; then
  per_second "fat1 (lv2file -b 512)" fat1
  ratio "speed, cantorel-host render --type pmRT over fat1, round by round" "${each[pmRT]}" "${each[fat1]}"
fi

# The bounds compare the least of each band: the run that took no more than it needed.
echo "Memory, a render of 20 minutes of stereo, $MEMORY_ROUNDS runs each"
file_kb=$(peak_band "$host" render "$work/stereo-20min.wav" "$work/out.wav" --type psRT "${correction[@]}")
stdout_kb=$(peak_band "$host" render "$work/stereo-20min.wav" - --type psRT "${correction[@]}")
printf '  peak memory, cantorel-host render to a file: %s kB\n' "$file_kb"
printf '  peak memory, cantorel-host render to stdout: %s kB\n' "$stdout_kb"
check "cantorel-host: stdout minus file (kB)" "$((${stdout_kb%% *} - ${file_kb%% *}))" 2048
file_kb=$(peak_band "$bayrender" "$work/stereo-20min.wav" "$work/out.wav" pitchCorrectionOnOff=On)
stdout_kb=$(peak_band "$bayrender" "$work/stereo-20min.wav" - pitchCorrectionOnOff=On)
printf '  peak memory, bayrender to a file: %s kB\n' "$file_kb"
printf '  peak memory, bayrender to stdout: %s kB\n' "$stdout_kb"
check "bayrender: stdout minus file (kB)" "$((${stdout_kb%% *} - ${file_kb%% *}))" 2048

echo "The editor, after a wait of 10 s and of one virtual day, $MEMORY_ROUNDS runs each"
printf 'wait 10\n' >"$work/short.txt"
printf 'wait 86400\n' >"$work/day.txt"
for program in "$host" "$auhost"; do
  name=$(basename "$program")
  short_kb=$(peak_band "$program" editor "$work/editor.png" --events "$work/short.txt")
  day_kb=$(peak_band "$program" editor "$work/editor.png" --events "$work/day.txt")
  printf '  peak memory, %s editor after wait 10: %s kB\n' "$name" "$short_kb"
  printf '  peak memory, %s editor after wait 86400: %s kB\n' "$name" "$day_kb"
  check "$name: a day minus 10 s (kB)" "$((${day_kb%% *} - ${short_kb%% *}))" 5120
done
exit "$status"
