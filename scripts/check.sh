#!/usr/bin/env bash
# Sets up the machine, builds all three presets and runs every test:
# the native unit tests, the decoder fuzzer (bounded), the release's files
# (tests/release/), and the Wine tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

for preset in native win64 win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

status=0
ctest --preset native || status=1
if [ -x scripts/fuzz.sh ]; then bash scripts/fuzz.sh || status=1; fi
# The release as users get it (needs the native build's X11 tests); the
# second build in another folder runs at low priority beside the Wine tests.
bash tests/release/test_release.sh || status=1
nice -n 19 bash tests/release/test_rebuild.sh >build/release-rebuild.log 2>&1 &
rebuild=$!
ctest --preset win64 || status=1
wait $rebuild || status=1
cat build/release-rebuild.log
exit $status
