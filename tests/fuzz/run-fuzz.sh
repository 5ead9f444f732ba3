#!/bin/sh
# Runs every fuzz harness of a "Fuzz" build folder for SECONDS each, at most PARALLEL at once, and
# prints each harness's executions and coverage. Each keeps its corpus in BUILD/fuzz/corpus/NAME
# (seeded from the folders the build lists) and any crash in BUILD/fuzz/findings/NAME. An input
# runs for at most 10 s, or the seconds BUILD/fuzz/NAME.timeout gives, before it counts as a hang.
#   usage: run-fuzz.sh BUILD [SECONDS] [PARALLEL]
set -u
build=$1
seconds=${2:-60}
parallel=${3:-2}
fuzz="$build/fuzz"
mkdir -p "$fuzz/logs" "$fuzz/findings"

run_one() {
  name=$1
  mkdir -p "$fuzz/corpus/$name" "$fuzz/findings/$name"
  timeout=10
  [ -f "$fuzz/$name.timeout" ] && timeout=$(cat "$fuzz/$name.timeout")
  started=$(date +%s)
  # shellcheck disable=SC2046
  "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$fuzz/findings/$name/" "$fuzz/corpus/$name" \
    $(cat "$fuzz/$name.seeds") >"$fuzz/logs/$name.log" 2>&1
  status=$?
  took=$(( $(date +%s) - started ))
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$fuzz/logs/$name.log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$fuzz/logs/$name.log" | tail -n 1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$fuzz/logs/$name.log" | tail -n 1 | cut -d' ' -f2)
  if [ "$status" -eq 0 ]; then verdict=ok; else verdict="FAILED (status $status, see $fuzz/logs/$name.log)"; fi
  echo "$name: ${execs:-?} executions, coverage ${cov:-?} edges, ${ft:-?} features, ${took} s: $verdict"
  [ "$status" -eq 0 ]
}

failed=0
names=$(cd "$fuzz" && ls ./*.seeds | sed 's|^\./||; s|\.seeds$||')
pids=""
running=0
for name in $names; do
  run_one "$name" &
  pids="$pids $!"
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    for pid in $pids; do wait "$pid" || failed=1; done
    pids=""
    running=0
  fi
done
for pid in $pids; do wait "$pid" || failed=1; done
exit $failed
