#!/usr/bin/env bash
# The Windows archive of the release as a user gets it: unpacked into the
# Downloads folder, its 64-bit setup installs the saver for this user only,
# the installed saver shows its window with /s, and its uninstall entry
# removes it. Without an archive in dist/ (no release built) the test is
# skipped (exit 77), unless KV_RELEASE_DIST=1 says that one must be there.
. "${KV_SOURCE:?}/tests/wine/lib.sh" || exit 1
. "$KV_SOURCE/tests/wine/saver_lib.sh"

version=$(tr -d '\r\n' <"$KV_BUILD/version.txt")
name=kestrano-vexa-$version-windows
zip=$KV_SOURCE/dist/$name.zip
if [ ! -f "$zip" ]; then
  if [ "${KV_RELEASE_DIST:-}" = 1 ]; then
    echo "FAIL: no release archive $zip (KV_RELEASE_DIST=1: scripts/release.sh should have written it)"
    exit 1
  fi
  echo "skipped: no release was built ($zip is missing; bash scripts/release.sh writes it)"
  exit 77
fi

product="Kestrano Vexa new 2001"
user_key="HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
# Where Wine keeps this user's folders (through a file: Wine may hold a pipe open).
folders=$(mktemp "${TMPDIR:-/tmp}/kvfolders.XXXXXX")
wine cmd /c 'echo %USERPROFILE%^|%LOCALAPPDATA%^|%APPDATA%' >"$folders" 2>/dev/null </dev/null
IFS='|' read -r profile localappdata appdata < <(tr -d '\r' <"$folders")
rm -f "$folders"
downloads=$(unixpath "$profile")/Downloads
unpacked=$downloads/$name
installed="$localappdata\\Programs\\Kestrano Vexa\\$product.scr"
installed_unix=$(unixpath "$installed")
shortcut_unix=$(unixpath "$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\Choose $product as screen saver.lnk")
check "the user's folders known" "$([ -n "$profile" ] && [ -n "$localappdata" ] && [ -n "$installed_unix" ] && echo yes)" yes
[ "$FAILURES" -eq 0 ] || finish

# Message boxes and the settings dialog come from processes that are not this
# test's jobs: a failed step may leave one open on the group's display.
close_left_windows() {
  local w
  for w in $(drv list-windows --visible | awk -F'\t' '$4 == "#32770" && ($5 == "Confirmation" || $5 ~ /Kestrano VEXA/) { print $1 }'); do
    drv post "$w" WM_CLOSE >/dev/null || true
  done
}
# Wine links the user's Downloads to the Unix home folder: the archive would
# land outside the prefix, where other test runs unpack theirs too. The test
# gives Downloads a folder of the prefix's own and puts the link back after.
downloads_link=""
cleanup() {
  close_left_windows
  rm -rf "$unpacked" "$(dirname "$installed_unix")" "$shortcut_unix"
  wine reg delete "$user_key" /f >/dev/null 2>&1 </dev/null || true
  if [ -n "$downloads_link" ] && [ ! -L "$downloads" ]; then
    rmdir "$downloads" 2>/dev/null && ln -s "$downloads_link" "$downloads"
  fi
  return 0
}
at_exit cleanup
cleanup

# --- Unpacked as a user does, into Downloads.
if [ -L "$downloads" ]; then
  downloads_link=$(readlink "$downloads")
  rm "$downloads"
fi
mkdir -p "$downloads"
unzip -q "$zip" -d "$downloads"
setup_exe=$unpacked/setup-64-bit.exe
check "the archive holds setup-64-bit.exe" "$([ -f "$setup_exe" ] && echo yes)" yes
check "the archive holds the 64-bit saver" "$([ -f "$unpacked/64-bit/Kestrano Vexa.scr" ] && echo yes)" yes
[ "$FAILURES" -eq 0 ] || finish

# --- Its 64-bit setup, "Just for me", Start.
start_in_locale en "$(winpath "$setup_exe")"
setup_pid=$PID
drv setup-wait 20 >/dev/null || echo "setup window did not appear"
scope=$(drv setup-scope user) || true
check "setup: this user chosen" "$(sed -n 's/^user=//p' <<<"$scope")" "checked enabled Just for me (no administrator rights)"
drv setup-press start >/dev/null || true
for _ in $(seq 1 150); do drv setup-state | grep -qx 'progress=100' && break; sleep 0.1; done
close_shell_install_window
check "setup: done" "$(drv setup-state | grep -x 'progress=100')" "progress=100"
drv setup-press end >/dev/null || true
wait_exit "$setup_pid" 15 >/dev/null
check "setup: ends" "$EXIT_CODE" 0

cmp -s "$installed_unix" "$unpacked/64-bit/Kestrano Vexa.scr" && same=identical || same=different
check "the archive's 64-bit saver in the user's programs folder" "$same" identical
check "the uninstall entry under HKCU" "$(reg_value "$user_key" UninstallString)" "\"$installed\" /U"

# --- The installed saver runs /s; a key ends it.
drv reg-write "$SETTINGS\\Timing" "Pause Darkness" REG_DWORD 3 >/dev/null
start_in_locale en "$installed" /s
saver_pid=$PID
check "the installed saver shows its window" "$(drv setup-window-of "$installed" 20)" window
drv key ESC >/dev/null || true
wait_exit "$saver_pid" 10 >/dev/null
check "a key ends the installed saver" "$EXIT_CODE" 0

# --- Its uninstall entry removes it.
uninstall_by_entry "$user_key" 'Kestrano VEXA new 2001'
check "uninstall: the message says what went" \
  "$(grep -qF "Removed: the entry in the list of installed programs" <<<"$UNINSTALL_SAID" && echo yes || echo "no: $UNINSTALL_SAID")" yes
for _ in $(seq 1 150); do [ -e "$installed_unix" ] || break; sleep 0.1; done
check "uninstall: the file is gone" "$([ -e "$installed_unix" ] && echo present || echo removed)" removed
check "uninstall: the HKCU entry is gone" "$(reg_key_exists "$user_key")" no

finish
