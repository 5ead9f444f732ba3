#!/usr/bin/env bash
# render-digests.sh LIST PROGRAM [ARGUMENT ...]: runs PROGRAM with its arguments and appends to LIST
# the SHA-256 and the file name (without its folder) of every argument that names a file PROGRAM
# wrote, one line each. Given to the measure tools in place of their render program, it lists every
# render they make, so that two builds can be compared byte for byte:
#
#   printf '#!/bin/sh\nexec tools/measure/render-digests.sh /tmp/new.sha %s "$@"\n' \
#       "$PWD/build/release/hosts/bayrender/bayrender" > /tmp/bayrender && chmod +x /tmp/bayrender
#   /usr/bin/python3 tools/measure/above-range.py --bayrender /tmp/bayrender
#   (the same with the other build into /tmp/old.sha)
#   cmp <(sort -k2 /tmp/old.sha) <(sort -k2 /tmp/new.sha)
#
# PROGRAM's status is the wrapper's. Renders that run side by side each append their lines whole.
set -u
list=$1
shift
marker=${TMPDIR:-/tmp}/render-digests.$$.$RANDOM
: > "$marker"
"$@"
status=$?
for argument in "${@:2}"; do
  if [ -f "$argument" ] && [ "$argument" -nt "$marker" ]; then
    line=$(sha256sum "$argument")
    printf '%s  %s\n' "${line%% *}" "${argument##*/}" >> "$list"
  fi
done
rm -f "$marker"
exit $status
