#!/usr/bin/env bash
# Self-uninstall (/u): the question in the user's language, the registry
# keys, the program file deleted by a batch file once the program has
# ended, and the closing message that says what was removed and what not.
# A file that cannot be deleted (held open, a show running from it) keeps
# everything. Always on copies of the saver, never on the build's own file.
. "$KV_SOURCE/tests/wine/lib.sh"
. "$KV_SOURCE/tests/wine/saver_lib.sh"

UNINSTALL='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
DRIVE_C=$WINEPREFIX/drive_c
wine cmd /c 'echo %TEMP%' >"$KV_BUILD/temp.txt" 2>/dev/null </dev/null
TEMP_DIR=$(unixpath "$(tr -d '\r\n' <"$KV_BUILD/temp.txt")")
batch_files() { find "$TEMP_DIR" -maxdepth 1 -iname 'KS*.bat' | wc -l; }

prepare_registry() {
  drv reg-write "$SETTINGS\\Timing" "Pause Darkness" REG_DWORD 3 >/dev/null
  drv reg-write 'HKCU\Software\Nordquell\Kestrano' Keep REG_DWORD 1 >/dev/null
  drv reg-write "$UNINSTALL\\Kestrano VEXA new 2001" DisplayName REG_SZ "Kestrano VEXA new 2001" >/dev/null
  drv reg-write "$UNINSTALL\\Kestrano VEXA neu 2001" DisplayName REG_SZ "Kestrano VEXA neu 2001" >/dev/null
}
exists() { drv reg-exists "$1" >/dev/null && echo yes || echo no; }
state() {  # settings / new entry / neu entry / parent, yes or no each
  echo "settings $(exists "$SETTINGS") new $(exists "$UNINSTALL\\Kestrano VEXA new 2001")" \
    "neu $(exists "$UNINSTALL\\Kestrano VEXA neu 2001") parent $(exists 'HKCU\Software\Nordquell\Kestrano')"
}
# wait_gone_file PATH SECONDS: echoes "gone" or "there".
wait_gone_file() {
  for _ in $(seq 1 $(($2 * 10))); do
    [ -e "$1" ] || { echo gone; return; }
    sleep 0.1
  done
  echo there
}
# wait_batches_back SECONDS: waits until the batch files in the temp folder
# are those from before (the batch file has deleted itself, its last act).
wait_batches_back() {
  local deadline=$((SECONDS + $1))
  while [ "$(batch_files)" != "$batches_before" ] && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
}
# The closing message (caption: the product name in the language LANG):
# sets REPORT to its text and closes it.
report() {
  local caption note
  [ "$1" = de ] && caption='Kestrano VEXA neu 2001' || caption='Kestrano VEXA new 2001'
  note=$(drv find-window --caption "$caption" --visible --timeout 10000) || note=""
  REPORT=""
  [ -n "$note" ] && REPORT=$(drv list-windows --parent "$note" --class Static | tr '\n' ' ')
  [ -n "$note" ] && drv press-button "$note" 1 >/dev/null
  [ -n "$note" ]
}
# answer LANG TITLE BUTTON WINDOWS_PROGRAM: runs /u, answers the question
# and, after a Yes, closes the closing message (its text in REPORT).
answer() {
  start_in_locale "$1" "$4" /u
  box=$(drv find-window --caption "$2" --visible --timeout 15000) || box=""
  check "$1: the question comes with the title '$2'" "$([ -n "$box" ] && echo yes)" "yes"
  [ -n "$box" ] && drv press-button "$box" "$3" >/dev/null
  REPORT=""
  if [ "$3" = 6 ]; then
    report "$1" || echo "no closing message"
  fi
  wait_exit "$PID" 10 >/dev/null
  check "$1: the program ends with exit code 0" "$EXIT_CODE" "0"
}
has() { grep -qF "$2" <<<"$1" && echo yes || echo "no: $1"; }

rm -f "$TEMP_DIR"/KS*.bat "$TEMP_DIR"/ks*.bat
batches_before=$(batch_files)

# --- Answered No: nothing changes.
mkdir -p "$DRIVE_C/kvu"
cp "$SAVER" "$DRIVE_C/kvu/Kestrano Vexa.scr"
prepare_registry
answer en Confirmation 7 'C:\kvu\Kestrano Vexa.scr'
check "No: registry untouched" "$(state)" "settings yes new yes neu yes parent yes"
sleep 2
check "No: program file stays" "$([ -e "$DRIVE_C/kvu/Kestrano Vexa.scr" ] && echo there)" "there"

# --- Answered Yes (English): settings and the English entry go, the German
# entry and the parent key stay; program and batch file are gone shortly.
answer en Confirmation 6 'C:\kvu\Kestrano Vexa.scr'
check "Yes (en): keys" "$(state)" "settings no new no neu yes parent yes"
check "Yes (en): the message lists what went" \
  "$(has "$REPORT" "Removed: the entry in the list of installed programs, your settings.")" yes
check "Yes (en): and that the file goes" "$(has "$REPORT" "The program file is deleted as soon as this message is closed.")" yes
check "Yes (en): program file deleted" "$(wait_gone_file "$DRIVE_C/kvu/Kestrano Vexa.scr" 10)" "gone"
wait_batches_back 10
check "Yes (en): batch file gone too" "$(batch_files)" "$batches_before"

# --- German, in a folder whose name has a blank, an umlaut and a percent
# sign: only the program file goes.
dir="$DRIVE_C/kv ü 100%"
mkdir -p "$dir"
echo keep >"$dir/other.txt"
echo keep >"$dir/100%.txt"
cp "$SAVER" "$dir/Kestrano Vexa.scr"
prepare_registry
answer de 'Löschen einer Datei bestätigen' 6 'C:\kv ü 100%\Kestrano Vexa.scr'
check "Yes (de): keys" "$(state)" "settings no new yes neu no parent yes"
check "Yes (de): the message in German" "$(has "$REPORT" "Entfernt: der Eintrag in der Liste der installierten Programme, Ihre Einstellungen.")" yes
check "Yes (de): program file deleted" "$(wait_gone_file "$dir/Kestrano Vexa.scr" 10)" "gone"
wait_batches_back 10
check "Yes (de): everything else in the folder stays" "$(cd "$dir" && ls | tr '\n' '|')" "100%.txt|other.txt|"
check "Yes (de): batch file gone too" "$(batch_files)" "$batches_before"

# --- A path that the OEM code page cannot hold is not handed to cmd.exe:
# the entry goes, the file and the settings stay, and a message says so.
dir="$DRIVE_C/kv 漢字"
mkdir -p "$dir"
cp "$SAVER" "$dir/Kestrano Vexa.scr"
prepare_registry
start_in_locale en 'C:\kv 漢字\Kestrano Vexa.scr' /u
box=$(drv find-window --caption Confirmation --visible --timeout 15000) || box=""
[ -n "$box" ] && drv press-button "$box" 6 >/dev/null
report en || true
check "unwritable path: a message says the file stays" "$(has "$REPORT" "please delete it yourself")" yes
check "unwritable path: and the settings" "$(has "$REPORT" "Your settings were kept")" yes
wait_exit "$PID" 10 >/dev/null
check "unwritable path: exit code 0" "$EXIT_CODE" "0"
check "unwritable path: entry removed, settings kept" "$(state)" "settings yes new no neu yes parent yes"
sleep 2
check "unwritable path: program file stays" "$([ -e "$dir/Kestrano Vexa.scr" ] && echo there)" "there"
check "unwritable path: no batch file" "$(batch_files)" "$batches_before"

# --- A read-only copy: the program drops the read-only mark of its own file
# first, so the batch file can delete it; the folder's other read-only file
# stays as it is.
dir="$DRIVE_C/kvro"
mkdir -p "$dir"
cp "$SAVER" "$dir/Kestrano Vexa.scr"
echo keep >"$dir/other.txt"
chmod a-w "$dir/Kestrano Vexa.scr" "$dir/other.txt"
prepare_registry
answer en Confirmation 6 'C:\kvro\Kestrano Vexa.scr'
check "read-only: keys" "$(state)" "settings no new no neu yes parent yes"
check "read-only: program file deleted" "$(wait_gone_file "$dir/Kestrano Vexa.scr" 10)" "gone"
wait_batches_back 10
check "read-only: the other file stays, read-only" "$(cd "$dir" && stat -c '%n %A' *)" "other.txt -r--r--r--"
check "read-only: batch file gone too" "$(batch_files)" "$batches_before"

# --- A path of 286 characters, longer than cmd.exe can reach: the entry
# goes, the file and the settings stay, and a message tells the user where
# the file is.
long='C:\kvlong'
while [ $((${#long} + 18)) -lt 286 ]; do
  room=$((286 - 18 - ${#long} - 1))
  long="$long\\$(printf 'l%.0s' $(seq 1 $((room > 100 ? 100 : room))))"
done
long="$long\\Kestrano Vexa.scr"
check "long path: 286 characters" "${#long}" 286
longdir=$(dirname "$(tr '\\' / <<<"$DRIVE_C/${long#C:\\}")")
mkdir -p "$longdir"
cp "$SAVER" "$longdir/Kestrano Vexa.scr"
prepare_registry
start_in_locale en "$longdir/Kestrano Vexa.scr" /u
box=$(drv find-window --caption Confirmation --visible --timeout 15000) || box=""
[ -n "$box" ] && drv press-button "$box" 6 >/dev/null
report en || true
check "long path: a message says the file stays" "$(has "$REPORT" "please delete it yourself")" yes
check "long path: the message names the file" "$(has "$REPORT" "${long:0:60}")" yes
wait_exit "$PID" 10 >/dev/null
check "long path: exit code 0" "$EXIT_CODE" "0"
check "long path: entry removed, settings kept" "$(state)" "settings yes new no neu yes parent yes"
sleep 2
check "long path: program file stays" "$([ -e "$longdir/Kestrano Vexa.scr" ] && echo there)" "there"
check "long path: no batch file" "$(batch_files)" "$batches_before"

# --- Installed for all users (in the system directory, its entry under
# HKLM names it) while the file cannot be deleted: held open by another
# program (which lets it be read and run, not deleted), then a copy of the
# saver running from it: its settings dialog (a show would end as soon as
# the uninstall's question takes the activation; the dialog, like a preview
# in Screen Saver Settings, stays). Nothing is removed and the message says
# what holds the file; once the dialog has closed, the uninstall goes
# through. (Wine runs every program elevated: the copy does its all-users
# part itself, as an administrator's would.)
held="$SYSDIR/kvheld.scr"
heldwin='C:\windows\system32\kvheld.scr'
cp "$SAVER" "$held"
prepare_registry
drv reg-write "$UNINSTALL\\Kestrano VEXA new 2001" UninstallString REG_SZ "\"$heldwin\" /U" >/dev/null
wine "$DRIVER" setup-hold-file "$heldwin" 60 -share-read >/dev/null 2>&1 &
holder=$!
sleep 1
answer en Confirmation 6 "$heldwin"
check "held open: the message says so" "$(has "$REPORT" "Nothing was removed: another program has the program file open.")" yes
check "held open: nothing removed" "$(state)" "settings yes new yes neu yes parent yes"
check "held open: the file stays" "$([ -e "$held" ] && echo there)" there
kill "$holder" 2>/dev/null; wait "$holder" 2>/dev/null || true

start_in_locale en "$heldwin" /c
show=$PID
check "the settings dialog runs from the installed file" "$(drv setup-window-of "$heldwin" 20)" window
# The elevated copy's part alone: it finds that copy and hands back, as its
# exit code, "held by a running copy, nothing done".
part=$(drv run-watch --timeout 20000 "$heldwin" /u elevated 0 'C:\kvnolock.tmp') || true
check "the elevated part reports the running copy in its exit code" "$(grep '^exit' <<<"$part")" \
  "exit $((0x4B560001))"
answer en Confirmation 6 "$heldwin"
check "copy running: the message names it" \
  "$(has "$REPORT" "Nothing was removed: Kestrano VEXA new 2001 is running from its program file")" yes
check "copy running: nothing removed" "$(state)" "settings yes new yes neu yes parent yes"
check "copy running: the file stays" "$([ -e "$held" ] && echo there)" there
drv setup-window-of "$heldwin" 5 -close >/dev/null || true
wait_exit "$show" 15 >/dev/null
check "the settings dialog has closed" "$EXIT_CODE" 0
answer en Confirmation 6 "$heldwin"
check "copy ended: everything goes" "$(state)" "settings no new no neu yes parent yes"
check "copy ended: the file is deleted" "$(wait_gone_file "$held" 10)" gone

chmod -R u+w "$DRIVE_C/kvro"
rm -rf "$DRIVE_C/kvu" "$DRIVE_C/kv ü 100%" "$DRIVE_C/kv 漢字" "$DRIVE_C/kvro" "$DRIVE_C/kvlong"
drv reg-delete-key 'HKCU\Software\Nordquell' >/dev/null || true
drv reg-delete-key "$UNINSTALL\\Kestrano VEXA neu 2001" >/dev/null || true
drv reg-delete-key "$UNINSTALL\\Kestrano VEXA new 2001" >/dev/null || true
finish
