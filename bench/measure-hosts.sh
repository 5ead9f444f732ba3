#!/usr/bin/env bash
# The host programs measured as a user meets them: whole processes on the command line, timed by
# the kernel's accounting of each process, on generated sung-like tones with correction on (key C,
# time 0). It prints
#   - start-up: the CPU (user + system) of a render of 0.1 s, best of N, and with --instructions
#     the instructions before the end of that render (valgrind's callgrind, which counts them
#     repeatably);
#   - speed: CPU per second of audio on a minute, mono and stereo;
#   - memory: the peak resident memory of a render of 20 minutes of stereo to a file and to the
#     standard output, which must lie within 2 MB of each other;
#   - the editor: the peak memory of `cantorel-host editor` and `cantorel-auhost editor` after a
#     script line `wait 10` and after `wait 86400` (one virtual day), within 5 MB of each other.
# It ends with status 1 when a bound is broken. `make bench` runs it after the benchmark programs.
#
#   bench/measure-hosts.sh [--build DIR] [--runs N] [--instructions]
#
#   --build DIR      the release build folder (default build/release)
#   --runs N         rounds of the start-up and speed timings, the best counted (default 5)
#   --instructions   also count the start-up's instructions (valgrind must be installed)
#
# Needs python3 (the tones, and wait4 for exact CPU times) and /usr/bin/time (peak memory: a
# process measured from a small parent of its own, as Linux counts a forked process's memory of
# its parent into its peak); the Debian packages python3 and time.
set -euo pipefail

build=build/release
runs=5
instructions=no
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift ;;
    --runs) runs="$2"; shift ;;
    --instructions) instructions=yes ;;
    -h|--help) sed -n '2,25p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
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

# Best CPU seconds (user + system, from wait4) of N runs of a command, its output to /dev/null.
best_cpu() {  # runs command...
  python3 - "$@" <<'PY'
import os, subprocess, sys
runs, command = int(sys.argv[1]), sys.argv[2:]
best = None
for _ in range(runs):
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    err = child.stderr.read()
    _, status, usage = os.wait4(child.pid, 0)
    if status != 0:
        sys.stderr.write(err.decode(errors='replace'))
        sys.exit(1)
    cpu = usage.ru_utime + usage.ru_stime
    best = cpu if best is None else min(best, cpu)
print('%.4f' % best)
PY
}

# Peak resident memory (kB) of one run, its standard output to /dev/null.
peak_kb() {  # command...
  /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null 2>"$work/stderr" || { cat "$work/stderr" >&2; exit 1; }
  tail -n 1 "$work/peak"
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

echo "Start-up: CPU of a 0.1 s render, whole process, best of $runs (s)"
for type in pmRT pmAS; do
  cpu=$(best_cpu "$runs" "$host" render "$work/short.wav" "$work/out.wav" --type "$type" "${correction[@]}")
  printf '  cantorel-host render --type %s   %s\n' "$type" "$cpu"
  [ "$type" = pmRT ] && check "start-up CPU of a 0.1 s render (s)" "$cpu" 0.11
done
printf '  bayrender                          %s\n' \
  "$(best_cpu "$runs" "$bayrender" "$work/short.wav" "$work/out.wav" pitchCorrectionOnOff=On key=C pitchCorrectionTime=0)"
printf '  cantorel-host types                %s\n' "$(best_cpu "$runs" "$host" types)"
if [ "$instructions" = yes ]; then
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind" "$host" render "$work/short.wav" "$work/out.wav" \
    --type pmRT "${correction[@]}" >/dev/null 2>"$work/valgrind"
  printf '  instructions, cantorel-host render --type pmRT of 0.1 s: %s\n' \
    "$(sed -n 's/.*refs: *//p' "$work/valgrind")"
fi

echo "Speed: CPU ms per second of audio, a minute, best of $runs"
for type in pmRT pmAS psRT; do
  input="$work/mono.wav"
  [ "$type" = psRT ] && input="$work/stereo.wav"
  cpu=$(best_cpu "$runs" "$host" render "$input" "$work/out.wav" --type "$type" "${correction[@]}")
  printf '  cantorel-host render --type %s   %.2f\n' "$type" "$(awk "BEGIN { print 1000 * $cpu / 60 }")"
done
cpu=$(best_cpu "$runs" "$bayrender" "$work/mono.wav" "$work/out.wav" pitchCorrectionOnOff=On key=C pitchCorrectionTime=0)
printf '  bayrender                          %.2f\n' "$(awk "BEGIN { print 1000 * $cpu / 60 }")"

echo "Memory: peak of 20 minutes of stereo (kB)"
file_kb=$(peak_kb "$host" render "$work/stereo-20min.wav" "$work/out.wav" --type psRT "${correction[@]}")
stdout_kb=$(peak_kb "$host" render "$work/stereo-20min.wav" - --type psRT "${correction[@]}")
printf '  cantorel-host render to a file     %s\n  cantorel-host render to stdout     %s\n' "$file_kb" "$stdout_kb"
check "cantorel-host: stdout minus file (kB)" "$((stdout_kb - file_kb))" 2048
file_kb=$(peak_kb "$bayrender" "$work/stereo-20min.wav" "$work/out.wav" pitchCorrectionOnOff=On)
stdout_kb=$(peak_kb "$bayrender" "$work/stereo-20min.wav" - pitchCorrectionOnOff=On)
printf '  bayrender to a file                %s\n  bayrender to stdout                %s\n' "$file_kb" "$stdout_kb"
check "bayrender: stdout minus file (kB)" "$((stdout_kb - file_kb))" 2048

echo "The editor: peak after a wait of 10 s and of one virtual day (kB)"
printf 'wait 10\n' >"$work/short.txt"
printf 'wait 86400\n' >"$work/day.txt"
for program in "$host" "$auhost"; do
  name=$(basename "$program")
  short_kb=$(peak_kb "$program" editor "$work/editor.png" --events "$work/short.txt")
  day_kb=$(peak_kb "$program" editor "$work/editor.png" --events "$work/day.txt")
  printf '  %-16s wait 10: %s, wait 86400: %s\n' "$name" "$short_kb" "$day_kb"
  check "$name: a day minus 10 s (kB)" "$((day_kb - short_kb))" 5120
done
exit "$status"
