#!/usr/bin/env bash
# A long run at top speed: the process's memory does not grow from the
# second train on. (GDI objects are not checked here: Wine's GetGuiResources
# answers 0.)
# The figures come from the saver's soak log (KV_SAVER_LOG), which it writes
# only when that variable names a file.
. "$KV_SOURCE/tests/wine/lib.sh"
. "$KV_SOURCE/tests/wine/saver_lib.sh"

TRAINS=20
LOG=$KV_BUILD/soak.log
rm -f "$LOG"
drv reg-delete-key "$SETTINGS" >/dev/null || true
set_timing 0 6
# Tracks faded in five pixels a tick instead of laid one: more trains a minute.
drv reg-write "$SETTINGS\\View" "Track Method" REG_DWORD 0 >/dev/null
start_saver KV_SAVER_LOG="$(winpath "$LOG")"
# Until the trains are logged, or the saver ended before.
soak_over() { [ "$(grep -c "^train" "$LOG" 2>/dev/null || true)" -ge "$TRAINS" ] || ! kill -0 "$PID" 2>/dev/null; }
wait_until 300 soak_over || true
drv key ESC >/dev/null
wait_exit "$PID" 10 >/dev/null
check "the saver ran and ended on a key" "$EXIT_CODE" "0"
tr -d '\r' <"$LOG" >"$LOG.txt"
cat "$LOG.txt"

trains=$(grep -c '^train' "$LOG.txt" || true)
check "at least $TRAINS trains" "$([ "$trains" -ge "$TRAINS" ] && echo yes)" "yes"
# "train N gdi G workingset W private P ..."
# Growth from train 2 to the last: a leaked train picture (124 rows of a
# train well over a screen wide) would add megabytes per train.
read -r ws2 priv2 <<<"$(awk '$2 == 2 { print $6, $8 }' "$LOG.txt")"
read -r wsN privN <<<"$(awk '/^train/ { w = $6; p = $8 } END { print w, p }' "$LOG.txt")"
echo "working set: train 2 $ws2, last $wsN; private: train 2 $priv2, last $privN"
check "working set flat from the second train on" "$([ $((wsN - ws2)) -lt 2097152 ] && echo yes)" "yes"
check "private memory flat from the second train on" "$([ $((privN - priv2)) -lt 2097152 ] && echo yes)" "yes"
drv reg-delete-key "$SETTINGS" >/dev/null || true
finish
