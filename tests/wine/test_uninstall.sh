#!/usr/bin/env bash
# Self-uninstall (/u): the question in the user's language, the registry
# keys, the program file deleted by a batch file once the program has
# ended, and the closing message that says what was removed and what not.
# A file that cannot be deleted (held open, a show running from it) keeps
# everything. Always on copies of the saver, never on the build's own file.
. "$KV_SOURCE/tests/wine/lib.sh"
. "$KV_SOURCE/tests/wine/saver_lib.sh"

. "$KV_SOURCE/tests/wine/uninstall_lib.sh"

rm -f "$TEMP_DIR"/KS*.bat "$TEMP_DIR"/ks*.bat
batches_before=$(batch_files)

# --- Answered No: nothing changes.
mkdir -p "$DRIVE_C/kvu"
cp "$SAVER" "$DRIVE_C/kvu/Kestrano Vexa.scr"
prepare_registry
answer en Confirmation 7 'C:\kvu\Kestrano Vexa.scr'
check "No: registry untouched" "$(state)" "settings yes new yes neu yes parent yes"
# Only a batch file deletes the program file, and the program has ended:
# none was written, so the file stays.
check "No: no batch file to delete the program file" "$(batch_files)" "$batches_before"
check "No: program file stays" "$([ -e "$DRIVE_C/kvu/Kestrano Vexa.scr" ] && echo there)" "there"

# --- Answered Yes (English): settings and the English entry go, the German
# entry and the parent key stay; program and batch file are gone shortly.
drv reg-write "$UNINSTALL\\Kestrano VEXA neu 2001" UninstallString REG_SZ '"C:\kvu\other copy.scr" /U' >/dev/null
cp "$SAVER" "$DRIVE_C/kvu/other copy.scr"
short=$(drv short-path 'C:\kvu\Kestrano Vexa.scr') || short=""
check "Yes (en): Wine gives the file a short name" "$([ "$short" != 'C:\kvu\Kestrano Vexa.scr' ] && [ -n "$short" ] && echo yes)" yes
drv reg-write "$DESKTOP" SCRNSAVE.EXE REG_SZ "$short" >/dev/null
answer en Confirmation 6 'C:\kvu\Kestrano Vexa.scr'
check "Yes (en): keys (the other copy's entry, and the settings it uses, stay)" "$(state)" \
  "settings yes new no neu yes parent yes"
check "Yes (en): the message lists what went" \
  "$(has "$REPORT" "Removed: the entry in the list of installed programs, its choice as your screen saver.")" yes
check "Yes (en): and why the settings stay" \
  "$(has "$REPORT" "Your settings were kept for the other installation: C:\kvu\other copy.scr")" yes
check "Yes (en): the screen-saver setting that named it by its short name is gone" \
  "$(reg_value "$DESKTOP" SCRNSAVE.EXE)" "<none>"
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
drv reg-write "$UNINSTALL\\Kestrano VEXA new 2001" UninstallString REG_SZ '"C:\kv ü 100%\Kestrano Vexa.scr" /U' >/dev/null
cp "$SAVER" "$SYSDIR/kvother.scr"
drv reg-write "$DESKTOP" SCRNSAVE.EXE REG_SZ 'C:\windows\system32\kvother.scr' >/dev/null
answer de 'Löschen einer Datei bestätigen' 6 'C:\kv ü 100%\Kestrano Vexa.scr'
check "Yes (de): keys (the English entry names the file: it goes too)" "$(state)" "settings no new no neu no parent yes"
check "Yes (de): a screen-saver setting that names another saver stays" \
  "$(reg_value "$DESKTOP" SCRNSAVE.EXE)" 'C:\windows\system32\kvother.scr'
rm -f "$SYSDIR/kvother.scr"
drv reg-delete "$DESKTOP" SCRNSAVE.EXE >/dev/null || true
check "Yes (de): the message in German" "$(has "$REPORT" "Entfernt: der Eintrag in der Liste der installierten Programme, Ihre Einstellungen.")" yes
check "Yes (de): program file deleted" "$(wait_gone_file "$dir/Kestrano Vexa.scr" 10)" "gone"
wait_batches_back 10
check "Yes (de): everything else in the folder stays" "$(cd "$dir" && ls | tr '\n' '|')" "100%.txt|other.txt|"
check "Yes (de): batch file gone too" "$(batch_files)" "$batches_before"

# --- A path that the console's code page cannot hold (a profile like
# C:\users\Jürgen Ærø): the batch file gets it through its environment, so
# it goes like any other.
dir="$DRIVE_C/kv Ærø 漢字"
mkdir -p "$dir"
cp "$SAVER" "$dir/Kestrano Vexa.scr"
prepare_registry
answer en Confirmation 6 'C:\kv Ærø 漢字\Kestrano Vexa.scr'
check "beyond the code page: keys" "$(state)" "settings no new no neu yes parent yes"
check "beyond the code page: the message says the file goes" \
  "$(has "$REPORT" "The program file is deleted as soon as this message is closed.")" yes
check "beyond the code page: program file deleted" "$(wait_gone_file "$dir/Kestrano Vexa.scr" 10)" "gone"
wait_batches_back 10
check "beyond the code page: batch file gone too" "$(batch_files)" "$batches_before"

# --- A path with "!", which cmd.exe cannot be handed: the entry goes, the
# file and the settings stay, and a message says why.
dir="$DRIVE_C/kv a!b"
mkdir -p "$dir"
cp "$SAVER" "$dir/Kestrano Vexa.scr"
prepare_registry
answer en Confirmation 6 'C:\kv a!b\Kestrano Vexa.scr'
check "unreachable path: the message says why the file stays" \
  "$(has "$REPORT" "its path holds a character (! or \") or a control character")" yes
check "unreachable path: and the settings" "$(has "$REPORT" "Your settings were kept")" yes
check "unreachable path: entry removed, settings kept" "$(state)" "settings yes new no neu yes parent yes"
check "unreachable path: no batch file" "$(batch_files)" "$batches_before"
check "unreachable path: program file stays" "$([ -e "$dir/Kestrano Vexa.scr" ] && echo there)" "there"

# --- A read-only copy: the program drops the read-only mark of its own file
# first, so the batch file can delete it; the folder's other read-only file
# stays as it is.
dir="$DRIVE_C/kvro"
mkdir -p "$dir"
cp "$SAVER" "$dir/Kestrano Vexa.scr"
echo keep >"$dir/other.txt"
chmod a-w "$dir/Kestrano Vexa.scr" "$dir/other.txt"
prepare_registry
drv reg-write "$UNINSTALL\\Kestrano VEXA new 2001" UninstallString REG_SZ 'C:\kvro\.\Kestrano Vexa.scr /U' >/dev/null
answer en Confirmation 6 'C:\kvro\Kestrano Vexa.scr'
check "read-only: keys (an unquoted command with \\.\\ names the file too)" "$(state)" "settings no new no neu yes parent yes"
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
check "long path: a message says why the file stays" \
  "$(has "$REPORT" "its path is longer than the 259 characters the command interpreter reaches. Please delete it yourself.")" yes
check "long path: the message names the file" "$(has "$REPORT" "${long:0:60}")" yes
wait_exit "$PID" 10 >/dev/null
check "long path: exit code 0" "$EXIT_CODE" "0"
check "long path: entry removed, settings kept" "$(state)" "settings yes new no neu yes parent yes"
check "long path: no batch file" "$(batch_files)" "$batches_before"
check "long path: program file stays" "$([ -e "$longdir/Kestrano Vexa.scr" ] && echo there)" "there"

# --- Installed for all users (in the system directory, its entry under
# HKLM names it) while another program holds the file open (it lets it be
# read and run, not deleted): nothing is removed and the message says what
# holds the file. (A copy of the saver running from the file, and the
# elevated part, are test_uninstall_elevated.sh's.)
held="$SYSDIR/Kestrano held saver.scr"
heldwin='C:\windows\system32\Kestrano held saver.scr'
cp "$SAVER" "$held"
prepare_registry
drv reg-write "$UNINSTALL\\Kestrano VEXA new 2001" UninstallString REG_SZ "\"$heldwin\" /U" >/dev/null
holder_out=$KV_BUILD/uninstall-holder.txt
wine "$DRIVER" setup-hold-file "$heldwin" 60 -share-read >"$holder_out" 2>/dev/null </dev/null &
holder=$!
check "held open: the holder holds the file" "$(wait_until 20 grep -q holding "$holder_out" && echo yes)" yes
answer en Confirmation 6 "$heldwin"
check "held open: the message says so" "$(has "$REPORT" "Nothing was removed: another program has the program file open.")" yes
check "held open: nothing removed" "$(state)" "settings yes new yes neu yes parent yes"
check "held open: the file stays" "$([ -e "$held" ] && echo there)" there
kill "$holder" 2>/dev/null; wait "$holder" 2>/dev/null || true
rm -f "$held"

chmod -R u+w "$DRIVE_C/kvro"
rm -rf "$DRIVE_C/kvu" "$DRIVE_C/kv ü 100%" "$DRIVE_C/kv Ærø 漢字" "$DRIVE_C/kv a!b" "$DRIVE_C/kvro" "$DRIVE_C/kvlong"
drv reg-delete-key 'HKCU\Software\Nordquell' >/dev/null || true
drv reg-delete-key "$UNINSTALL\\Kestrano VEXA neu 2001" >/dev/null || true
drv reg-delete-key "$UNINSTALL\\Kestrano VEXA new 2001" >/dev/null || true
finish
