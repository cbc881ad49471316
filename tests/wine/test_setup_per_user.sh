#!/usr/bin/env bash
# The two ways of installing: the choice in German and English (with a
# screenshot each), and why "Just for me" is not offered where it cannot
# work (local application data on a missing drive, a path too long); an
# install for this user only that writes nothing into the system directory
# or under HKLM, a saver that starts from its new place, a Start-menu entry
# that chooses it again (run through a stand-in for Windows' desk.cpl,
# which Wine lacks). Beside an install for all users, each uninstall takes
# only what names its own file, in either order and either language, and
# the shared settings stay while the other install remains. Also the
# elevated copy's step of an install for all users, run as Windows would
# run it after the UAC prompt.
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

shell_folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
desktop='HKCU\Control Panel\Desktop'
system_en="$SYSDIR/$product.scr"
system_de="$SYSDIR/Kestrano Vexa neu 2001.scr"
cleanup() {
  rm -rf "$scratch" "$(dirname "$installed_unix")" "$shortcut_unix" "$system_en" "$system_de" "$SYSDIR/desk.cpl"
  wine reg delete "$user_key" /f >/dev/null 2>&1 || true
  wine reg delete "$machine_uninstall\\kvpart" /f >/dev/null 2>&1 || true
  wine reg delete "$machine_uninstall\\$product" /f >/dev/null 2>&1 || true
  wine reg delete "$machine_uninstall\\Kestrano Vexa neu 2001" /f >/dev/null 2>&1 || true
  wine reg delete "$desktop" /v SCRNSAVE.EXE /f >/dev/null 2>&1 || true
  wine reg add "$shell_folders" /v 'Local AppData' /t REG_EXPAND_SZ /d '%USERPROFILE%\AppData\Local' /f \
    >/dev/null 2>&1 || true
}
at_exit cleanup
cleanup
mkdir -p "$scratch"

# --- "Just for me" is not offered, and the note says why: the user's local
# application data lies on a drive that is not there, or its path would
# make the saver's path longer than Windows and the uninstall reach.
long_local='C:\'$(printf 'x%.0s' $(seq 1 100))'\'$(printf 'y%.0s' $(seq 1 100))'\AppData\Local'
not_offered=(
  "en|Q:\nowhere\AppData\Local|\"Just for me\" is not offered: your local application data folder lies on drive Q:, which is not there."
  "de|$long_local|„Nur für mich“ wird nicht angeboten: Der Pfad der Datei wäre $((${#long_local} + 50)) Zeichen lang; Windows und die Deinstallation erreichen nur 259."
)
for case in "${not_offered[@]}"; do
  IFS='|' read -r lang folder note <<<"$case"
  drv reg-write "$shell_folders" 'Local AppData' REG_EXPAND_SZ "$folder" >/dev/null
  start_in_locale "$lang" "$SETUP"
  setup_pid=$PID
  drv setup-wait 20 >/dev/null || echo "setup window did not appear"
  scope=$(drv setup-scope) || true
  check "$lang, $folder: this user is not offered" "$(sed -n 's/^user=//p' <<<"$scope" | cut -d' ' -f1-2)" \
    "unchecked disabled"
  check "$lang, $folder: the note says why" "$(sed -n 's/^note=//p' <<<"$scope")" "$note"
  [ "$lang" = en ] && screenshot "$KV_BUILD/setup-scope-missing-drive.png"
  drv setup-press end >/dev/null
  wait_exit "$setup_pid" 15 >/dev/null
  check "$lang, $folder: setup ends" "$EXIT_CODE" 0
done
check "nothing written for this user" "$(reg_key_exists "$user_key")" no
drv reg-write "$shell_folders" 'Local AppData' REG_EXPAND_SZ '%USERPROFILE%\AppData\Local' >/dev/null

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

# Another saver chosen since, the Start-menu entry chooses this one again:
# the shell runs the entry, rundll32 hands the file to desk.cpl's
# InstallScreenSaver. (Setup's own "install" verb cannot be watched so:
# Wine opens a .scr for any verb.)
cp "$BIN/fakes/desk.cpl" "$SYSDIR/desk.cpl"
drv reg-write "$desktop" SCRNSAVE.EXE REG_SZ 'C:\windows\system32\scrnsave.scr' >/dev/null
opened=$(drv shell-open "$shortcut" 20) || opened="not opened: $opened"
check "per user: the Start-menu entry runs" "$(grep -cE '^(started|ended 0)$' <<<"$opened")" 1
screen_saver_is() { [ "$(reg_value "$desktop" SCRNSAVE.EXE)" = "$1" ]; }
check "per user: and makes the installed saver the screen saver again" \
  "$(wait_until 20 screen_saver_is "$installed" && echo yes || reg_value "$desktop" SCRNSAVE.EXE)" yes

# Uninstalls by the entry's command, answered with Yes in the user's
# language (LANG: en or de); the closing message's text in SAID.
uninstall_in() {  # uninstall_in LANG KEY
  local question caption
  [ "$1" = de ] && question='Löschen einer Datei bestätigen' caption='Kestrano VEXA neu 2001' ||
    question=Confirmation caption='Kestrano VEXA new 2001'
  if [ "$1" = de ]; then
    LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 drv setup-run "$(reg_value "$2" UninstallString)" >/dev/null
  else
    LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 drv setup-run "$(reg_value "$2" UninstallString)" >/dev/null
  fi
  drv setup-dialog-answer "$question" yes 20 >/dev/null || echo "no question"
  SAID=$(drv setup-dialog-answer "$caption" ok 20 | tr "\n" " ")
}
gone_within() {  # gone_within SECONDS PATH: "gone" or "there"
  wait_until "$1" test ! -e "$2" && echo gone || echo there
}
what_is_there() {  # the per-user file, its entry, its Start-menu entry; the all-users file and entry; settings
  local machine_en machine_de
  machine_en=$(reg_key_exists "$machine_uninstall\\$product")
  machine_de=$(reg_key_exists "$machine_uninstall\\Kestrano Vexa neu 2001")
  echo "user-file $([ -e "$installed_unix" ] && echo yes || echo no) user-entry $(reg_key_exists "$user_key")" \
    "start-menu $([ -e "$shortcut_unix" ] && echo yes || echo no)" \
    "system-file $([ -e "$system_en" ] || [ -e "$system_de" ] && echo yes || echo no)" \
    "machine-entry $([ "$machine_en$machine_de" != nono ] && echo yes || echo no) settings $(reg_key_exists "$SETTINGS")"
}

# --- Beside it, an install for all users (the elevated step, in German):
# its uninstall takes its own file and entry only; the per-user file, its
# entry, its Start-menu entry, the screen-saver setting naming it and the
# settings both share stay, and the message says why the settings stay.
part=$(drv run-watch --timeout 20000 "$SETUP" /all-users-part 'C:\windows\system32\Kestrano Vexa neu 2001.scr' 0) || true
check "all users beside: installed" "$(grep '^exit' <<<"$part")" "exit $((0x4B530000))"
uninstall_in en "$machine_uninstall\\Kestrano Vexa neu 2001"
check "all users uninstalled first: the settings stay for the other install" \
  "$(has "$SAID" "Your settings were kept for the other installation: $installed")" yes
check "all users uninstalled first: its file goes" "$(gone_within 15 "$system_de")" gone
check "all users uninstalled first: only its own things went" "$(what_is_there)" \
  "user-file yes user-entry yes start-menu yes system-file no machine-entry no settings yes"
check "all users uninstalled first: the screen saver setting naming the other stays" \
  "$(reg_value "$desktop" SCRNSAVE.EXE)" "$installed"

# --- The other order, and the other language: installed for all users
# again (in English), the per-user install uninstalled first, in German.
part=$(drv run-watch --timeout 20000 "$SETUP" /all-users-part "C:\\windows\\system32\\$product.scr" 10) || true
check "all users again: installed" "$(grep '^exit' <<<"$part")" "exit $((0x4B530000))"
uninstall_in de "$user_key"
check "per user uninstalled in German: the message lists what went" \
  "$(has "$SAID" "Entfernt: der Eintrag in der Liste der installierten Programme, der Eintrag im Startmenü, die Auswahl als Ihr Bildschirmschoner.")" yes
check "per user uninstalled in German: the file and its empty folder go" \
  "$(has "$SAID" "Die Programmdatei und danach ihr leerer Ordner werden gelöscht")" yes
check "per user uninstalled in German: the settings stay for the other install" \
  "$(has "$SAID" "Ihre Einstellungen bleiben für die andere Installation erhalten: C:\\windows\\system32\\$product.scr")" yes
check "per user uninstalled: its folder is gone" "$(gone_within 15 "$(dirname "$installed_unix")")" gone
check "per user uninstalled: only its own things went" "$(what_is_there)" \
  "user-file no user-entry no start-menu no system-file yes machine-entry yes settings yes"
check "per user uninstalled: the screen-saver setting that named it is gone" \
  "$(reg_value "$desktop" SCRNSAVE.EXE)" "<none>"

# The last install goes with the settings.
uninstall_in en "$machine_uninstall\\$product"
check "the last uninstall: the message lists what went" \
  "$(has "$SAID" "Removed: the entry in the list of installed programs, your settings.")" yes
check "the last uninstall: its file goes" "$(gone_within 15 "$system_en")" gone
check "the last uninstall: nothing is left" "$(what_is_there)" \
  "user-file no user-entry no start-menu no system-file no machine-entry no settings no"
rm -f "$SYSDIR/desk.cpl"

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
