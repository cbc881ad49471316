#!/usr/bin/env bash
# Sets up the machine, builds every preset and runs every test: the native
# unit tests, the web page's tests in Chromium, the decoder fuzzer (bounded),
# the release's files (tests/release/), and the Wine tests; the Linux
# programs alone build without test libraries.
#
# Two cores have to do it all, and most tests spend their time waiting for a
# display, a window or a clock: what needs no steady clock runs beside what
# waits (`beside NAME COMMAND...` starts it, `joined NAME` waits for it and
# shows its log). Only the page's pace tests run alone.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

for preset in native win64 win32 web; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
# The Linux programs alone must build without the test libraries: the
# release's build of them (tests/release/test_release.sh) is that build.
cmake --preset release-linux --no-warn-unused-cli -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON >/dev/null

status=0
declare -A BESIDE=()
beside() {
  local name=$1
  shift
  "$@" >"build/$name.log" 2>&1 &
  BESIDE[$name]=$!
}
joined() {
  wait "${BESIDE[$1]}" || status=1
  cat "build/$1.log"
}

# The page's pace tests need a steady clock: they run alone, first.
(cd tests/web && node --test pace.test.mjs) || status=1

# The second build of the release in another folder (no compiler cache)
# takes whatever the tests leave of the two cores, from here to the end; its
# files are compared with the release's once test_release.sh has made them.
beside release-rebuild nice -n 19 bash tests/release/test_rebuild.sh build
# Beside the native tests: the page's tests that need no steady clock (two
# files at a time, each with pages in parallel), the fuzzer, and the Wayland
# tests (each with a headless sway or mutter of its own, run by a throw-away
# user; three at a time).
beside page-tests bash -c 'cd tests/web &&
  node --test --test-concurrency=2 pixels.test.mjs ambient.test.mjs hostile.test.mjs serve.test.mjs'
beside fuzz bash scripts/fuzz.sh
beside wayland-tests ctest --preset native -L wayland -j 3
ctest --preset native -LE wayland || status=1
joined page-tests
joined fuzz
joined wayland-tests

# The release as users get it (needs the native build's X11 tests).
bash tests/release/test_release.sh || status=1

# The Wine tests (the archive's test must find it in dist/ here). Other
# groups of display tests that share nothing with them start here, beside
# them, each with `beside NAME COMMAND...` and `joined NAME` below.
KV_RELEASE_DIST=1 ctest --preset win64 || status=1

joined release-rebuild
bash tests/release/test_rebuild.sh compare || status=1
exit $status
