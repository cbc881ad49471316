#!/usr/bin/env bash
# Sets up the machine, builds every preset and runs every test: the native
# unit tests, the web page's tests in Chromium, the decoder fuzzer (bounded),
# the release's files (tests/release/), and the Wine tests; the Linux
# programs alone build without test libraries.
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
# The page's tests that need no steady clock run beside the native tests,
# two files at a time, each with pages in parallel. Its pace tests run alone
# afterwards.
mkdir -p build/web
(cd tests/web && node --test --test-concurrency=2 pixels.test.mjs ambient.test.mjs hostile.test.mjs serve.test.mjs) \
  >build/web/page-tests.log 2>&1 &
page_tests=$!
# The Wayland tests (each with a headless sway or mutter of its own, run by a
# throw-away user) run beside the others, three at a time.
ctest --preset native -L wayland -j 3 >build/native/wayland-tests.log 2>&1 &
wayland=$!
ctest --preset native -LE wayland || status=1
wait $page_tests || status=1
cat build/web/page-tests.log
wait $wayland || status=1
cat build/native/wayland-tests.log
(cd tests/web && node --test pace.test.mjs) || status=1
if [ -x scripts/fuzz.sh ]; then bash scripts/fuzz.sh || status=1; fi
# The release as users get it (needs the native build's X11 tests); the
# second build in another folder runs at low priority beside the Wine tests.
bash tests/release/test_release.sh || status=1
nice -n 19 bash tests/release/test_rebuild.sh >build/release-rebuild.log 2>&1 &
rebuild=$!
# The Wine test of the Windows archive must find it in dist/ here.
KV_RELEASE_DIST=1 ctest --preset win64 || status=1
wait $rebuild || status=1
cat build/release-rebuild.log
exit $status
