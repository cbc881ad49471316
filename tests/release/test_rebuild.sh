#!/usr/bin/env bash
# test_rebuild.sh [build|compare]
# A copy of the same sources (tracked and new files) in another folder,
# built without a compiler cache, gives the Windows archive and the Debian
# package byte for byte as test_release.sh left them in dist/.
#   build    copies the sources and builds the copy's dist/ (needs no dist/
#            here: CI builds while the other tests run)
#   compare  compares the copy's files with dist/ (after test_release.sh)
# Without an argument it does both, and first makes sure that dist/ holds
# what it will compare.
set -euo pipefail
cd "$(dirname "$0")/../.."
step=${1:-both}
tree=build/release-repro/tree
version=$(cat build/win64/version.txt)
files=("kestrano-vexa-$version-windows.zip" "kestrano-vexa_$version-1_amd64.deb")

have_dist() {
  local f
  for f in "${files[@]}"; do
    [ -s "dist/$f" ] || { echo "FAIL: no dist/$f to compare with (run test_release.sh first)" >&2; return 1; }
  done
}

build() {
  rm -rf "$tree" && mkdir -p "$tree"
  git ls-files -z --cached --others --exclude-standard |
    tar --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -xf - -C "$tree"
  local epoch start
  epoch=$(git log -1 --format=%ct)
  start=$(date +%s)
  (cd "$tree" && env -u CMAKE_C_COMPILER_LAUNCHER -u CMAKE_CXX_COMPILER_LAUNCHER CCACHE_DISABLE=1 \
    SOURCE_DATE_EPOCH="$epoch" KV_RELEASE_PARTS="windows deb" bash scripts/release.sh >/dev/null)
  echo "test_rebuild: built again in $tree in $(($(date +%s) - start)) s"
}

compare() {
  local f failures=0
  have_dist || exit 1
  for f in "${files[@]}"; do
    if cmp -s "dist/$f" "$tree/dist/$f"; then
      echo "ok: $f is the same bytes when built in $tree"
    else
      echo "FAIL: $f differs when built in $tree (diffoscope dist/$f $tree/dist/$f shows where)" >&2
      failures=$((failures + 1))
    fi
  done
  [ $failures -eq 0 ] || exit 1
  echo "test_rebuild: all passed"
}

case $step in
  build) build ;;
  compare) compare ;;
  both) have_dist || exit 1; build; compare ;;
  *) echo "usage: test_rebuild.sh [build|compare]" >&2; exit 2 ;;
esac
