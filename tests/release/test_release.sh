#!/usr/bin/env bash
# The release as users get it. scripts/release.sh writes dist/; every file is
# there and matches SHA256SUMS; the Debian package passes lintian, installs,
# every program in it runs, its helper and program work under the real
# XScreenSaver from where the package put them (a new user's add, the train,
# remove), its menu entry is valid, and removing it says what a user must do
# and leaves nothing behind (tests/release/test_rebuild.sh then builds it once
# more elsewhere). Needs root (CI runs as root) and the native build's X11
# tests.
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

started=$SECONDS
bash scripts/release.sh
echo "test_release: release.sh took $((SECONDS - started)) s"
started=$SECONDS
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
# Every tag, down to the pedantic ones, fails; the package overrides the few
# that reach no user, each with its reason (packaging/debian/lintian-overrides).
lint=$(lintian --fail-on error,warning,info,pedantic --info --pedantic "dist/$deb" 2>&1) &&
  ok "lintian finds nothing but what the package overrides" || fail "lintian:"
grep -v 'root privileges' <<<"$lint" || true
dpkg -i "dist/$deb" >/dev/null
installed_by_us=1
hack=/usr/libexec/xscreensaver/$package
helper=/usr/bin/$package-xscreensaver
xml=/usr/share/xscreensaver/config/$package.xml
[ -x "$hack" ] || fail "$hack is not installed"
# Every program of the package can be run, through its links too.
not_runnable=""
for f in $(dpkg -L "$package" | grep -E '^/usr/(bin|libexec)/.'); do
  [ -d "$f" ] || [ -x "$f" ] || not_runnable+=" $f"
done
[ -z "$not_runnable" ] && ok "every file in /usr/bin and /usr/libexec can be run" || fail "cannot be run:$not_runnable"
[ "$(command -v "$package")" = "/usr/bin/$package" ] && [ "$("$package" --version)" = "$package $version" ] &&
  ok "$package is on PATH and runs" || fail "$package is not on PATH as /usr/bin/$package, or does not run"
out=$(desktop-file-validate "/usr/share/applications/$package.desktop" 2>&1) && [ -z "$out" ] &&
  ok "the menu entry is valid" || fail "the menu entry:"$'\n'"$out"
man -w 6 "$package" >/dev/null 2>&1 && ok "man 6 $package finds the manual page" || fail "man 6 $package finds no page"
# XScreenSaver keeps its own hacks' descriptions in the folder the package used.
dpkg -S "$(dirname "$xml")/*.xml" 2>/dev/null | grep -q '^xscreensaver' && [ -f "$xml" ] &&
  ok "the description is where XScreenSaver's own are: $xml" || fail "no $xml beside XScreenSaver's own"
x11_tests=build/native/bin/kv_x11_tests
if [ -x "$x11_tests" ]; then
  out=$(KV_HACK_PROGRAM=$hack KV_HELPER_PROGRAM=$helper "$x11_tests" --gtest_filter='XScreenSaver.*' 2>&1) &&
    ! grep -q SKIPPED <<<"$out" &&
    ok "a new user adds it with the installed helper, sees the train under the real XScreenSaver and removes it" ||
    fail "the installed program and helper under XScreenSaver:"$'\n'"$out"
else
  fail "$x11_tests is not built (cmake --build --preset native)"
fi
files=$(dpkg-deb -c "dist/$deb" | awk '$1 !~ /^d/ {print substr($6, 2)}')
said=$(dpkg -r "$package" 2>&1)
installed_by_us=0
grep -q 'choose another' <<<"$said" && grep -q 'xscreensaver-settings' <<<"$said" &&
  ok "removing it tells a user who still has it chosen what to do" || fail "dpkg -r says:"$'\n'"$said"
left=""
for f in $files; do [ -e "$f" ] || [ -L "$f" ] && left+=" $f"; done
[ -z "$left" ] && ok "dpkg -r leaves none of the package's files" || fail "dpkg -r left$left"
echo "test_release: the checks took $((SECONDS - started)) s"

if [ $failures -ne 0 ]; then
  echo "test_release: $failures failed" >&2
  exit 1
fi
echo "test_release: all passed"
