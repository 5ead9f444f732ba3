#!/usr/bin/env bash
# render-digests.sh LIST PROGRAM [ARGUMENT ...]: runs PROGRAM with its arguments and appends to LIST
# the SHA-256 and the file name (without its folder) of every argument that names a file PROGRAM
# wrote, one line each. Given to the measure tools in place of their render program, it lists every
# render they make, so that two builds can be compared byte for byte:
#
#   tools/measure/render-digests.sh /tmp/old.sha build-old/hosts/bayrender/bayrender   (as --bayrender)
#   sort /tmp/old.sha > a; sort /tmp/new.sha > b; cmp a b
#
# The measure tools pass the wrapper as one program, so it is given through a small script of its
# own, e.g. a file holding `exec tools/measure/render-digests.sh /tmp/new.sha build/.../bayrender "$@"`.
# PROGRAM's status is the wrapper's.
set -u
list=$1
shift
marker=$(mktemp)
"$@"
status=$?
for argument in "${@:2}"; do
  if [ -f "$argument" ] && [ "$argument" -nt "$marker" ]; then
    digest=$(sha256sum < "$argument" | cut -d' ' -f1)
    # One line at a time, whole, from renders that run side by side.
    {
      flock 9
      printf '%s  %s\n' "$digest" "$(basename "$argument")" >&9
    } 9>> "$list"
  fi
done
rm -f "$marker"
exit $status
