#!/usr/bin/env bash
# The release as users get it. scripts/release.sh writes dist/; every file is
# there and matches SHA256SUMS; the Debian package installs, its program runs
# under the real XScreenSaver from where the package put it, and it leaves
# nothing behind (tests/release/test_rebuild.sh then builds it once more
# elsewhere). Needs root (CI runs as root) and the native build's X11 tests.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ "$(id -u)" -ne 0 ]; then
  echo "test_release: needs root (dpkg -i); not run" >&2
  exit 1
fi

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

package=kestrano-vexa
installed_by_us=0
cleanup() {
  if [ $installed_by_us -eq 1 ]; then dpkg -r "$package" >/dev/null 2>&1 || true; fi
}
trap cleanup EXIT
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
  echo "test_release: $package is installed on this machine already; remove it first" >&2
  exit 1
fi

SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH

bash scripts/release.sh
version=$(cat build/win64/version.txt)
windows_zip=kestrano-vexa-$version-windows.zip
web_zip=kestrano-vexa-$version-web.zip
deb=${package}_$version-1_amd64.deb

# --- dist/: every file, and the sums match ---------------------------------
expected=$(printf '%s\n' "$windows_zip" "$web_zip" "$deb" | sort)
listed=$(awk '{print $2}' dist/SHA256SUMS | sort)
[ "$listed" = "$expected" ] || fail "SHA256SUMS lists '$listed', not '$expected'"
for f in $expected; do [ -s "dist/$f" ] || fail "dist/$f is missing or empty"; done
(cd dist && sha256sum --quiet -c SHA256SUMS) && ok "SHA256SUMS matches dist/" || fail "checksums do not match"

# --- the Windows archive: its files, and the version the saver carries -----
top=kestrano-vexa-$version-windows
entries=$(unzip -Z1 "dist/$windows_zip" | grep -v '/$' | sort)
want=$(printf "$top/%s\n" "32-bit/Kestrano Vexa.scr" "64-bit/Kestrano Vexa.scr" Readme.txt \
  setup-32-bit.exe setup-64-bit.exe | sort)
[ "$entries" = "$want" ] && ok "the Windows archive holds both setups, both savers, the read-me" ||
  fail "the Windows archive holds:"$'\n'"$entries"
unpacked=build/release-test/windows
rm -rf "$unpacked" && mkdir -p "$unpacked" && unzip -q "dist/$windows_zip" -d "$unpacked"
for bits in 64 32; do
  got=$(python3 - "$unpacked/$top/$bits-bit/Kestrano Vexa.scr" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(struct.pack("<I", 0xFEEF04BD))  # VS_FIXEDFILEINFO's signature
ms, ls = struct.unpack_from("<II", data, at + 8) if at >= 0 else (0, 0)
print(f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}" if at >= 0 else "none")
EOF
)
  [ "$got" = "$version" ] && ok "the $bits-bit saver's file version is $version" ||
    fail "the $bits-bit saver's file version is $got, not $version"
done

# --- the web archive, unpacked and served by a plain static server ---------
web_unpacked=build/release-test/web
rm -rf "$web_unpacked" && mkdir -p "$web_unpacked" && unzip -q "dist/$web_zip" -d "$web_unpacked"
page_dir=$(cd "$web_unpacked/kestrano-vexa-$version-web" && pwd)
out=$(cd tests/web && KV_PAGE_DIR=$page_dir node --test archive.test.mjs 2>&1) &&
  ok "the unpacked web archive shows the tracks in Chromium" || fail "the web archive's page:"$'\n'"$out"

# --- the Debian package, installed as a user installs it -------------------
[ "$(dpkg-deb -f "dist/$deb" Version)" = "$version-1" ] || fail "the package's version is not $version-1"
lint=$(lintian --fail-on error "dist/$deb" 2>&1) && ok "lintian finds no error" || fail "lintian finds errors"
grep -v 'root privileges' <<<"$lint" || true
dpkg -i "dist/$deb" >/dev/null
installed_by_us=1
hack=/usr/libexec/xscreensaver/$package
xml=/usr/share/xscreensaver/config/$package.xml
[ -x "$hack" ] || fail "$hack is not installed"
man -w 6 "$package" >/dev/null 2>&1 && ok "man 6 $package finds the manual page" || fail "man 6 $package finds no page"
# XScreenSaver keeps its own hacks' descriptions in the folder the package used.
dpkg -S "$(dirname "$xml")/*.xml" 2>/dev/null | grep -q '^xscreensaver' && [ -f "$xml" ] &&
  ok "the description is where XScreenSaver's own are: $xml" || fail "no $xml beside XScreenSaver's own"
x11_tests=build/native/bin/kv_x11_tests
if [ -x "$x11_tests" ]; then
  out=$(KV_HACK_PROGRAM=$hack "$x11_tests" --gtest_filter='XScreenSaver.*' 2>&1) && ! grep -q SKIPPED <<<"$out" &&
    ok "the installed program runs under the real XScreenSaver" ||
    fail "the installed program under XScreenSaver:"$'\n'"$out"
else
  fail "$x11_tests is not built (cmake --build --preset native)"
fi
files=$(dpkg-deb -c "dist/$deb" | awk '$1 !~ /^d/ {print substr($6, 2)}')
dpkg -r "$package" >/dev/null
installed_by_us=0
left=""
for f in $files; do [ -e "$f" ] && left+=" $f"; done
[ -z "$left" ] && ok "dpkg -r leaves none of the package's files" || fail "dpkg -r left$left"

if [ $failures -ne 0 ]; then
  echo "test_release: $failures failed" >&2
  exit 1
fi
echo "test_release: all passed"
