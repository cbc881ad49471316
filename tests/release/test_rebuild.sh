#!/usr/bin/env bash
# Run after test_release.sh: a copy of the same sources (tracked and new
# files) in another folder, built minutes later without a compiler cache,
# gives the Windows archive and the Debian package byte for byte as in dist/.
set -euo pipefail
cd "$(dirname "$0")/../.."
version=$(cat build/win64/version.txt)
files=("kestrano-vexa-$version-windows.zip" "kestrano-vexa_$version-1_amd64.deb")
for f in "${files[@]}"; do
  [ -s "dist/$f" ] || { echo "FAIL: no dist/$f to compare with (run test_release.sh first)" >&2; exit 1; }
done

tree=build/release-repro/tree
rm -rf "$tree" && mkdir -p "$tree"
git ls-files -z --cached --others --exclude-standard |
  tar --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -xf - -C "$tree"
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
start=$(date +%s)
(cd "$tree" && env -u CMAKE_C_COMPILER_LAUNCHER -u CMAKE_CXX_COMPILER_LAUNCHER CCACHE_DISABLE=1 \
  SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH" KV_RELEASE_PARTS="windows deb" bash scripts/release.sh >/dev/null)
echo "test_rebuild: built again in $tree in $(( $(date +%s) - start )) s"

failures=0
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
