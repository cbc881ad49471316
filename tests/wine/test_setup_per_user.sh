#!/usr/bin/env bash
# The two ways of installing: the choice in German and English (with a
# screenshot each), an install for this user only that writes nothing into
# the system directory or under HKLM, a saver that starts from its new
# place, a Start-menu entry that chooses it again, and its uninstall entry
# that removes it and says so. Also the elevated copy's step of an install
# for all users, run as Windows would run it after the UAC prompt.
. "${KV_SOURCE:?}/tests/wine/lib.sh" || exit 1
. "$KV_SOURCE/tests/wine/saver_lib.sh"

SETUP=$BIN/setup.exe
product="Kestrano Vexa new 2001"
user_key="HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
machine_uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
wine cmd /c 'echo %LOCALAPPDATA%' >"$KV_BUILD/localappdata.txt" 2>/dev/null </dev/null
localappdata=$(tr -d '\r\n' <"$KV_BUILD/localappdata.txt")
wine cmd /c 'echo %APPDATA%' >"$KV_BUILD/appdata.txt" 2>/dev/null </dev/null
appdata=$(tr -d '\r\n' <"$KV_BUILD/appdata.txt")
installed="$localappdata\\Programs\\Kestrano Vexa\\$product.scr"
installed_unix=$(unixpath "$installed")
shortcut="$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\Choose $product as screen saver.lnk"
shortcut_unix=$(unixpath "$shortcut")
scratch=$WINEPREFIX/drive_c/kvperuser
has() { grep -qF "$2" <<<"$1" && echo yes || echo "no: $1"; }
# A digest of a registry tree (through a file: Wine may hold a pipe open).
reg_digest() {
  wine reg query "$1" /s >"$KV_BUILD/reg-digest.txt" 2>/dev/null </dev/null || true
  tr -d '\r' <"$KV_BUILD/reg-digest.txt" | md5sum
}

cleanup() {
  rm -rf "$scratch" "$(dirname "$installed_unix")" "$shortcut_unix"
  wine reg delete "$user_key" /f >/dev/null 2>&1 || true
  wine reg delete "$machine_uninstall\\kvpart" /f >/dev/null 2>&1 || true
}
at_exit cleanup
cleanup
mkdir -p "$scratch"

# --- The choice, in both languages.
for lang in de en; do
  start_in_locale $lang "$SETUP"
  setup_pid=$PID
  drv setup-wait 20 >/dev/null || echo "setup window did not appear"
  scope=$(drv setup-scope) || true
  if [ $lang = de ]; then
    all="Für alle Benutzer (fragt nach Administratorrechten)"; me="Nur für mich (ohne Administratorrechte)"
    note="Die Bildschirmschonereinstellungen zeigen nur Bildschirmschoner aus dem Systemordner; ein Eintrag im Startmenü wählt diesen wieder als Bildschirmschoner."
    link="www.example.org/velsmann/kestrano"
  else
    all="For all users (asks for administrator rights)"; me="Just for me (no administrator rights)"
    note="Screen Saver Settings lists only the savers in the system folder; a Start-menu entry chooses this one as your screen saver again."
    link="www.example.org/velsmann/kestrano"
  fi
  check "$lang: all users is the default" "$(sed -n 's/^all=//p' <<<"$scope")" "checked enabled $all"
  check "$lang: this user is offered" "$(sed -n 's/^user=//p' <<<"$scope")" "unchecked enabled $me"
  check "$lang: no note for all users" "$(sed -n 's/^note=//p' <<<"$scope")" ""
  scope=$(drv setup-scope user) || true
  check "$lang: this user chosen" "$(sed -n 's/^user=//p' <<<"$scope")" "checked enabled $me"
  check "$lang: the note says how to choose it again" "$(sed -n 's/^note=//p' <<<"$scope")" "$note"
  check "$lang: the product link shows its address" "$(drv setup-text 109)" "$link"
  screenshot "$KV_BUILD/setup-scope-$lang.png"
  if [ $lang = de ]; then
    drv setup-press end >/dev/null
    wait_exit "$setup_pid" 15 >/dev/null
    check "de: setup ends" "$EXIT_CODE" 0
  fi
done

# --- English, for this user only.
touch "$scratch/marker"
sleep 1
machine_before=$(reg_digest "$machine_uninstall")
drv setup-press start >/dev/null
for _ in $(seq 1 150); do drv setup-state | grep -qx 'progress=100' && break; sleep 0.1; done
close_shell_install_window
check "per user: state after Start" "$(drv setup-state | grep -v '^title=' | tr '\n' ' ')" \
  "progress=100 start=disabled end=Close focus=end "
cmp -s "$installed_unix" "$SAVER" && same=identical || same=different
check "per user: the saver in the user's programs folder" "$same" identical
check "per user: nothing new in the system directory" "$(find "$SYSDIR" -newer "$scratch/marker" -type f | head -3)" ""
check "per user: nothing under HKLM's uninstall entries" \
  "$(reg_digest "$machine_uninstall")" "$machine_before"
check "per user: UninstallString under HKCU" "$(reg_value "$user_key" UninstallString)" "\"$installed\" /U"
check "per user: DisplayName" "$(reg_value "$user_key" DisplayName)" "$product"
lnk=$(drv shortcut-info "$shortcut") || true
check "per user: the Start-menu entry runs the install verb's command" "$(sed -n 's/^arguments=//p' <<<"$lnk")" \
  "desk.cpl,InstallScreenSaver $installed"
check "per user: with rundll32" "$(sed -n 's/^target=//p' <<<"$lnk" | tr 'A-Z' 'a-z')" 'c:\windows\system32\rundll32.exe'
drv setup-press end >/dev/null
wait_exit "$setup_pid" 15 >/dev/null
check "en: setup ends" "$EXIT_CODE" 0

# The saver starts from its new place.
drv reg-write "$SETTINGS\\Timing" "Pause Darkness" REG_DWORD 3 >/dev/null
start_in_locale en "$installed" /s
saver_pid=$PID
check "per user: the installed saver shows its window" "$(drv setup-window-of "$installed" 20 -close)" window
wait_exit "$saver_pid" 15 >/dev/null
[ "$EXIT_CODE" = running ] && kill "$saver_pid" 2>/dev/null

# Its uninstall entry removes it, with no administrator rights needed, and says so.
uninstall_by_entry "$user_key" 'Kestrano VEXA new 2001'
said=$UNINSTALL_SAID
check "uninstall: the message lists what went" \
  "$(has "$said" "Removed: the entry in the list of installed programs, the Start-menu entry, your settings.")" yes
check "uninstall: and that the file goes" "$(has "$said" "The program file is deleted as soon as this message is closed.")" yes
for _ in $(seq 1 150); do [ -e "$installed_unix" ] || break; sleep 0.1; done
check "uninstall: the file is gone" "$([ -e "$installed_unix" ] && echo present || echo removed)" removed
check "uninstall: the HKCU entry is gone" "$(reg_key_exists "$user_key")" no
check "uninstall: the Start-menu entry is gone" "$([ -e "$shortcut_unix" ] && echo present || echo removed)" removed
check "uninstall: the settings are gone" "$(reg_key_exists "$SETTINGS")" no

# --- The elevated copy's step of an install for all users: the file and
# the HKLM entry named in the language it is given, and its exit code.
target='C:\kvperuser\part saver.scr'
part=$(drv run-watch --timeout 20000 "$SETUP" /all-users-part "$target" 10) || true
check "elevated step: done" "$(grep '^exit' <<<"$part")" "exit $((0x4B530000))"
cmp -s "$scratch/part saver.scr" "$SAVER" && same=identical || same=different
check "elevated step: the saver written" "$same" identical
check "elevated step: the HKLM entry names it" \
  "$(reg_value "$machine_uninstall\\$product" UninstallString)" "\"$target\" /U"
wine reg delete "$machine_uninstall\\$product" /f >/dev/null 2>&1 || true
mkdir "$scratch/blocked.scr"
part=$(drv run-watch --timeout 20000 "$SETUP" /all-users-part 'C:\kvperuser\blocked.scr' 10) || true
code=$(sed -n 's/^exit //p' <<<"$part")
check "elevated step: a target that cannot be written" "$(( ${code:-0} & 0xFFFFF000 ))" "$((0x4B531000))"
check "elevated step: and no entry" "$(reg_key_exists "$machine_uninstall\\$product")" no
part=$(drv run-watch --timeout 20000 "$SETUP" /all-users-part 'relative.scr' 10) || true
check "elevated step: a bad command does nothing" "$(grep '^exit' <<<"$part")" "exit $((0x4B533000))"

finish
