#!/usr/bin/env bash
# The uninstall of an install for all users, as far as Wine shows it: a
# copy of the saver running from the file by its short name holds
# everything back, and the elevated part ("/u elevated PID LOCK", which
# Windows runs with administrator rights after the UAC prompt) acts only
# for its own uninstall: the reproductions of a request that would delete
# any file, a wrong process, a lock elsewhere or not held; then its own
# uninstall's request, which removes the entry and has the file deleted
# once the lock and the copy running from it are gone.
. "$KV_SOURCE/tests/wine/lib.sh"
. "$KV_SOURCE/tests/wine/saver_lib.sh"
. "$KV_SOURCE/tests/wine/uninstall_lib.sh"

held="$SYSDIR/Kestrano held saver.scr"
heldwin='C:\windows\system32\Kestrano held saver.scr'
cleanup() {
  rm -rf "$held" "$DRIVE_C/kvadv"
  rm -f "$TEMP_DIR"/kvuninstall-*.lock
  drv reg-delete-key 'HKCU\Software\Nordquell' >/dev/null || true
  drv reg-delete-key "$UNINSTALL\\Kestrano VEXA neu 2001" >/dev/null || true
  drv reg-delete-key "$UNINSTALL\\Kestrano VEXA new 2001" >/dev/null || true
}
at_exit cleanup
rm -f "$TEMP_DIR"/KS*.bat "$TEMP_DIR"/ks*.bat
batches_before=$(batch_files)
cp "$SAVER" "$held"
prepare_registry
drv reg-write "$UNINSTALL\\Kestrano VEXA new 2001" UninstallString REG_SZ "\"$heldwin\" /U" >/dev/null

# A copy started by the file's short name (Windows has started savers so;
# Wine keeps that name as the process's image name): the running-copy
# check knows the file, whatever its name.
heldshort=$(drv short-path "$heldwin") || heldshort=""
check "the file has a short name" "$([ -n "$heldshort" ] && [ "$heldshort" != "$heldwin" ] && echo yes)" yes
start_in_locale en "$heldshort" /c
show=$PID
check "the settings dialog runs from the file's short name" "$(drv setup-window-of "$heldshort" 20)" window
answer en Confirmation 6 "$heldwin"
check "copy running by its short name: the message names it" \
  "$(has "$REPORT" "Nothing was removed: Kestrano VEXA new 2001 is running from its program file")" yes
check "copy running: nothing removed" "$(state)" "settings yes new yes neu yes parent yes"
check "copy running: the file stays" "$([ -e "$held" ] && echo there)" there

# --- The elevated copy's part ("/u elevated PID LOCK", run with
# administrator rights) acts only for a running uninstall of its own file
# and the lock that uninstall holds in the temporary folder; anything else
# deletes nothing and ends with an error code. The dialog above stands in
# for that uninstall's process (it runs the file), a host window of the
# test driver for another program's.
dialog_pid=$(drv list-windows | awk -F'\t' '$3 == 1 && $4 == "#32770" && $5 ~ /Kestrano VEXA/ { print $2; exit }')
start_host 200 100 "another program"
host_pid=$(drv window-info "$HOST" | sed -n 's/^pid //p')
mkdir -p "$DRIVE_C/kvadv"
cp "$SAVER" "$DRIVE_C/kvadv/Kestrano Vexa.scr"
echo "the user's own text" >"$DRIVE_C/kvadv/victim.txt"
# Locks named as the uninstall names them, held (without sharing) by the
# driver, and one that nobody holds.
lock_for() { echo "$1\\kvuninstall-$2.lock"; }
lock_holders=()
hold_lock() {
  local out=$KV_BUILD/uninstall-lock-$2.txt
  wine "$DRIVER" setup-hold-file "$1" 120 >"$out" 2>/dev/null </dev/null &
  lock_holders+=($!)
  wait_until 20 grep -q holding "$out" || echo "lock $1 not held"
}
hold_lock "$(lock_for "$TEMP_WIN" "$host_pid")" host
hold_lock "$(lock_for 'C:\kvadv' "$dialog_pid")" outside
echo "left behind" >"$TEMP_DIR/kvuninstall-$dialog_pid.lock"
# program | pid | lock | the refusal's exit code (verdict in the low bits)
refusals=(
  "C:\\kvadv\\Kestrano Vexa.scr|0|C:\\kvadv\\victim.txt|$((0x4B550001))"
  "$heldwin|999999|$(lock_for "$TEMP_WIN" 999999)|$((0x4B550002))"
  "$heldwin|$host_pid|$(lock_for "$TEMP_WIN" "$host_pid")|$((0x4B550003))"
  "$heldwin|$dialog_pid|C:\\kvadv\\victim.txt|$((0x4B550004))"
  "$heldwin|$dialog_pid|$(lock_for 'C:\kvadv' "$dialog_pid")|$((0x4B550005))"
  "$heldwin|$dialog_pid|$(lock_for "$TEMP_WIN" "$dialog_pid")|$((0x4B550006))"
)
for refusal in "${refusals[@]}"; do
  IFS='|' read -r program pid lock code <<<"$refusal"
  part=$(LC_ALL=en_US.UTF-8 drv run-watch --timeout 20000 "$program" /u elevated "$pid" "$lock") || true
  check "elevated part, pid $pid, lock $lock: refused with its code" "$(grep '^exit' <<<"$part")" "exit $code"
  check "elevated part, pid $pid: no window" "$(grep '^windows' <<<"$part")" "windows 0"
  check "elevated part, pid $pid: no batch file started" "$(batch_files)" "$batches_before"
done
check "refused: the victim file stays" "$(cat "$DRIVE_C/kvadv/victim.txt")" "the user's own text"
check "refused: both saver files stay" \
  "$([ -e "$DRIVE_C/kvadv/Kestrano Vexa.scr" ] && [ -e "$held" ] && echo there)" there
check "refused: nothing removed" "$(state)" "settings yes new yes neu yes parent yes"
wine "C:\\kvadv\\Kestrano Vexa.scr" /u elevated 0 'C:\kvadv\victim.txt' >/dev/null 2>"$KV_BUILD/refusal.txt" </dev/null || true
check "refused: it says so on its standard error" \
  "$(grep -c 'uninstall refused, nothing deleted: expected a process id and a lock file' "$KV_BUILD/refusal.txt")" 1
kill "${lock_holders[@]}" 2>/dev/null; wait "${lock_holders[@]}" 2>/dev/null || true

# Its own uninstall's request (the dialog's process, its lock held in the
# temporary folder): the entry that names the file goes and the file's
# deletion is under way, waiting for the lock and then for the dialog.
lock=$(lock_for "$TEMP_WIN" "$dialog_pid")
rm -f "$TEMP_DIR/kvuninstall-$dialog_pid.lock"
lock_out=$KV_BUILD/uninstall-lock-own.txt
wine "$DRIVER" setup-hold-file "$lock" 120 >"$lock_out" 2>/dev/null </dev/null &
lock_holder=$!
wait_until 20 grep -q holding "$lock_out" || echo "own lock not held"
part=$(LC_ALL=en_US.UTF-8 drv run-watch --timeout 20000 "$heldwin" /u elevated "$dialog_pid" "$lock") || true
check "elevated part for its own uninstall: entry removed, deletion under way" "$(grep '^exit' <<<"$part")" \
  "exit $((0x4B560110))"
check "elevated part: the entry naming the file is gone, the user's settings are not its to take" "$(state)" \
  "settings yes new no neu yes parent yes"
check "elevated part: the file waits for the lock" "$(wait_gone_file "$held" 2)" there
# The uninstall ends: its lock goes with it (the driver's is deleted by hand).
kill "$lock_holder" 2>/dev/null; wait "$lock_holder" 2>/dev/null || true
rm -f "$TEMP_DIR/kvuninstall-$dialog_pid.lock"
check "elevated part: and then for the dialog running from it" "$(wait_gone_file "$held" 3)" there
drv setup-window-of "$heldshort" 5 -close >/dev/null || true
wait_exit "$show" 15 >/dev/null
check "the settings dialog has closed" "$EXIT_CODE" 0
check "elevated part: the file is deleted once the dialog has ended" "$(wait_gone_file "$held" 15)" gone
wait_batches_back 10
check "elevated part: batch file gone too" "$(batch_files)" "$batches_before"
drv post "$HOST" WM_CLOSE >/dev/null || true
wait_exit "$HOST_PID" 10 >/dev/null

finish
