#!/usr/bin/env bash
# The example that `make run` shows: the newest working piece of the system on a bundled input.
# Now: the resource check. A resource signed at build time verifies; a copy changed by one byte
# does not.
set -euo pipefail
build="${1:-build/release}"
signed="$build/resources/example_app.xml"
echo "== Checking the signed resource $signed"
"$build/tools/tarvo-verifyxml" "$signed"
mkdir -p out
sed 's/Cantorel Example/Cantorel Exampel/' "$signed" > out/example_app_changed.xml
echo "== Checking a copy with one word changed (must fail)"
if "$build/tools/tarvo-verifyxml" out/example_app_changed.xml; then
  echo "error: the changed copy verified" >&2
  exit 1
fi
echo "== The changed copy was refused, as it must be."
