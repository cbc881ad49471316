#!/usr/bin/env bash
# Runs the checks of .clang-tidy over the portable core (saver/base, trains,
# graphics, config, run) with the native build's compile commands; exits
# non-zero when any check warns. Two files at a time: the machine is shared.
#   bash scripts/tidy.sh [FILE...]    (default: every source file of the core)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/native/compile_commands.json ]; then
  cmake --preset native >/dev/null
fi
if [ $# -eq 0 ]; then
  set -- saver/base/*.cpp saver/trains/*.cpp saver/graphics/*.cpp saver/config/*.cpp saver/run/*.cpp
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
printf '%s\n' "$@" | xargs -P 2 -n 4 clang-tidy -p build/native --quiet >"$out" 2>/dev/null || true
if grep -q -E ': (warning|error):' "$out"; then
  cat "$out"
  echo "tidy: $(grep -c -E ': (warning|error):' "$out") finding(s)" >&2
  exit 1
fi
echo "tidy: $# files, no findings"
