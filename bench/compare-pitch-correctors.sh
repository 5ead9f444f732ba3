#!/usr/bin/env bash
# Cantorel against the open-source fat1 pitch corrector, measured as a user meets them: whole
# processes on the command line, each rendering the same generated sung-like tone with correction
# on (key C, time 0), timed by the kernel's accounting of each process. For each renderer it
# prints the CPU (user + system) per second of audio and the peak resident memory, best of N
# rounds, and its speed relative to fat1; then the peak memory of cantorel-host and bayrender on
# 1-minute and 10-minute files, mono and stereo, to show that a render's memory does not grow with
# the file; then each program's start-up cost, from a render of 0.1 s.
#
#   bench/compare-pitch-correctors.sh [--install] [--runs N] [--build DIR]
#
#   --install   installs fat1 (Debian package x42-plugins) and its file host lv2file first
#   --runs N    rounds of timing, the best counted (default 5)
#   --build DIR the release build folder (default build/release; `make build-release` makes it)
#
# Not part of `make test`: it measures, it checks nothing.
set -euo pipefail

runs=5
build=build/release
install=no
while [ $# -gt 0 ]; do
  case "$1" in
    --install) install=yes ;;
    --runs) runs="$2"; shift ;;
    --build) build="$2"; shift ;;
    -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "compare-pitch-correctors: unknown argument '$1'" >&2; exit 2 ;;
  esac
  shift
done

if [ "$install" = yes ]; then
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends x42-plugins lv2file
fi

host="$build/hosts/cantorel-host/cantorel-host"
bayrender="$build/hosts/bayrender/bayrender"
[ -x /usr/bin/time ] || { echo "compare-pitch-correctors: /usr/bin/time is missing (Debian package time)" >&2; exit 1; }
for program in "$host" "$bayrender"; do
  [ -x "$program" ] || { echo "compare-pitch-correctors: no $program; run make build-release" >&2; exit 1; }
done
fat1_uri='http://gareus.org/oss/lv2/fat1#scales'
have_fat1=yes
if ! command -v lv2file >/dev/null || ! { lv2file -l 2>/dev/null || true; } | grep -F "$fat1_uri" >/dev/null; then
  have_fat1=no
  echo "note: fat1 or lv2file is not installed (--install installs them); fat1 is left out" >&2
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The test file: a voice-like tone of bright harmonics (1/k up to about 8 kHz) gliding between
# notes a little off the scale, with vibrato and a short breath-only pause every other note,
# 44.1 kHz, 16-bit. A one-cycle table read at the voice's phase keeps the generator quick.
make_voice() {  # seconds channels path
  python3 - "$1" "$2" "$3" <<'EOF'
import math, random, struct, sys, wave
seconds, channels, path = float(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
rate = 44100
table_size = 4096
table = [sum(math.sin(2 * math.pi * k * i / table_size) / k for k in range(1, 27)) for i in range(table_size)]
peak = max(abs(v) for v in table)
table = [v / peak for v in table]
notes = [196.0, 224.0, 251.0, 262.0, 300.0, 327.0, 250.0, 215.0]
note_frames = rate // 2
random.seed(12345)
hz, phase = notes[0], 0.0
frames = int(seconds * rate)
out = bytearray()
pack = struct.Struct('<h').pack
for n in range(frames):
    note = (n // note_frames) % len(notes)
    within = n % note_frames
    hz += (notes[note] - hz) * 0.0005
    vibrato = 2.0 ** (0.3 / 12.0 * math.sin(2 * math.pi * 5.5 * n / rate))
    phase = (phase + hz * vibrato / rate) % 1.0
    pause = note % 2 == 1 and within > note_frames * 9 // 10
    value = (0.0 if pause else 0.4 * table[int(phase * table_size)]) + (random.random() - 0.5) * 0.01
    sample = pack(int(max(-1.0, min(1.0, value)) * 32767))
    out += sample * channels
with wave.open(path, 'wb') as f:
    f.setnchannels(channels)
    f.setsampwidth(2)
    f.setframerate(rate)
    f.writeframes(bytes(out))
EOF
}

# A longer file: the minute repeated, so that only the length differs.
repeat_file() {  # source times path
  python3 - "$1" "$2" "$3" <<'EOF'
import sys, wave
source, times, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
with wave.open(source, 'rb') as f:
    params, frames = f.getparams(), f.readframes(f.getnframes())
with wave.open(path, 'wb') as f:
    f.setparams(params)
    for _ in range(times):
        f.writeframes(frames)
EOF
}

echo "Generating the test files in $work ..." >&2
make_voice 60 1 "$work/mono-1min.wav"
make_voice 60 2 "$work/stereo-1min.wav"
repeat_file "$work/mono-1min.wav" 10 "$work/mono-10min.wav"
repeat_file "$work/stereo-1min.wav" 10 "$work/stereo-10min.wav"
make_voice 0.1 1 "$work/mono-short.wav"

host_settings=(--set pitchCorrectionOnOff=On --set key=C --set pitchCorrectionTime=0)
bay_settings=(pitchCorrectionOnOff=On key=C pitchCorrectionTime=0)

calc() { awk "BEGIN { print $1 }"; }

# The command line of one renderer (pmRT, psRT, pmAS, psAS, bayrender or fat1) from IN to OUT,
# in the array `command`.
command_for() {  # renderer in out
  case "$1" in
    pmRT|psRT|pmAS|psAS) command=("$host" render --type "$1" "$2" "$3" "${host_settings[@]}") ;;
    bayrender) command=("$bayrender" "$2" "$3" "${bay_settings[@]}") ;;
    types) command=("$host" types) ;;
    fat1) command=(lv2file -b 512 -p mode:0 -p scale:1 -p corr:1 -p filter:0.02 -p fastmode:0
                   -i "$2" -o "$3" "$fat1_uri") ;;
  esac
}

# Runs a renderer `runs` times; sets best_cpu (user + system seconds of the run with the least)
# and best_kb (that run's peak resident memory, kB). The CPU comes from wait4, finer than
# /usr/bin/time's hundredths of a second; the peak from /usr/bin/time, whose small process is what
# the renderer is forked from (a process forked from Python would start with Python's pages).
measure() {  # runs renderer in out
  local count="$1"
  shift
  command_for "$@"
  if ! python3 - "$work/peak" "$count" "${command[@]}" >"$work/usage" 2>"$work/stderr" <<'PY'
import os, subprocess, sys
peak_file, count, command = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
best = None
for _ in range(count):
    process = subprocess.Popen(['/usr/bin/time', '-f', '%M', '-o', peak_file] + command,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    err = process.stderr.read()
    _, status, usage = os.wait4(process.pid, 0)
    if status != 0:
        sys.stderr.write(err.decode(errors='replace'))
        sys.exit(1)
    cpu = usage.ru_utime + usage.ru_stime  # with the reaped renderer's
    with open(peak_file) as f:
        peak = int(f.read().split()[-1])
    if best is None or cpu < best[0]:
        best = (cpu, peak)
print(best[0], best[1])
PY
  then
    echo "compare-pitch-correctors: failed: ${command[*]}" >&2
    cat "$work/stderr" >&2
    exit 1
  fi
  read -r best_cpu best_kb <"$work/usage"
}

audio_seconds=60
renderers=(pmRT psRT pmAS bayrender)
[ "$have_fat1" = yes ] && renderers+=(fat1)
declare -A cpu kb
echo "Timing, best of $runs ..." >&2
# Round by round, each renderer once per round, so that a change in the machine's load falls on
# all of them alike.
for _ in $(seq "$runs"); do
  for renderer in "${renderers[@]}"; do
    input="$work/mono-1min.wav"
    [ "$renderer" = psRT ] && input="$work/stereo-1min.wav"
    measure 1 "$renderer" "$input" "$work/out.wav"
    if [ -z "${cpu[$renderer]:-}" ] || [ "$(calc "$best_cpu < ${cpu[$renderer]}")" = 1 ]; then
      cpu[$renderer]="$best_cpu"
      kb[$renderer]="$best_kb"
    fi
  done
done

echo
echo "60 s of 44.1 kHz sung-like tone, correction on, key C, time 0; whole process, best of $runs"
printf '%-34s %14s %12s %10s %12s\n' "renderer" "CPU ms/audio s" "x real time" "peak MB" "x fat1 speed"
row() {  # name renderer
  local c="${cpu[$2]}" ratio="-"
  if [ -n "${cpu[fat1]:-}" ]; then ratio="$(printf '%.2f' "$(calc "${cpu[fat1]} / $c")")"; fi
  printf '%-34s %14.2f %12.0f %10.1f %12s\n' "$1" "$(calc "1000 * $c / $audio_seconds")" \
    "$(calc "$audio_seconds / $c")" "$(calc "${kb[$2]} / 1024")" "$ratio"
}
row "cantorel-host render --type pmRT" pmRT
row "cantorel-host render --type psRT*" psRT
row "cantorel-host render --type pmAS" pmAS
row "bayrender" bayrender
[ "$have_fat1" = yes ] && row "fat1 (lv2file -b 512)" fat1
echo "* psRT renders the stereo file: the same voice on both channels."

echo
echo "Peak resident memory (MB) by file length, one run each"
printf '%-34s %10s %10s %10s %10s\n' "renderer" "mono 1'" "mono 10'" "stereo 1'" "stereo 10'"
memory_row() {  # name mono-renderer stereo-renderer
  local cells=()
  for file in mono-1min mono-10min stereo-1min stereo-10min; do
    local renderer="$2"
    [ "${file#stereo}" != "$file" ] && renderer="$3"
    measure 1 "$renderer" "$work/$file.wav" "$work/out.wav"
    cells+=("$(calc "$best_kb / 1024")")
  done
  printf '%-34s %10.1f %10.1f %10.1f %10.1f\n' "$1" "${cells[@]}"
}
memory_row "cantorel-host render (RT types)" pmRT psRT
memory_row "cantorel-host render (AS types)" pmAS psAS
memory_row "bayrender" bayrender bayrender
[ "$have_fat1" = yes ] && memory_row "fat1 (lv2file -b 512)" fat1 fat1

# Start-up: what a render costs besides its audio, from a render of 0.1 s. cantorel-host loads the
# bundle, checks the signatures of its resources and builds both applications' XML; `types`
# loads the bundle and reads its identity only.
echo
echo "Start-up, CPU ms (user + system), best of $runs"
startup_row() {  # name renderer-or-empty
  if [ -n "$2" ]; then
    measure "$runs" "$2" "$work/mono-short.wav" "$work/out.wav"
  else
    measure "$runs" types
  fi
  printf '%-34s %10.1f\n' "$1" "$(calc "1000 * $best_cpu")"
}
startup_row "cantorel-host render, 0.1 s, pmRT" pmRT
startup_row "cantorel-host render, 0.1 s, pmAS" pmAS
startup_row "bayrender, 0.1 s" bayrender
[ "$have_fat1" = yes ] && startup_row "fat1 (lv2file), 0.1 s" fat1
startup_row "cantorel-host types" ""
exit 0
