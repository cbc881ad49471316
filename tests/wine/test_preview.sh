#!/usr/bin/env bash
# The preview (/p): a small train drives through the control panel's
# preview window until that window is hidden or gone.
. "$KV_SOURCE/tests/wine/lib.sh"
. "$KV_SOURCE/tests/wine/saver_lib.sh"

HIDE=$KV_BUILD/preview-hide
rm -f "$HIDE"
start_host 152 112 "Vorschau" --popup --background 0x000000 --hide-on-file "$(winpath "$HIDE")"
ms() { echo $(($(date +%s%N) / 1000000)); }
started=$(ms)
wine "$SAVER" /p "$HOST" >/dev/null 2>&1 </dev/null &
preview=$!

# A train picture within a second (the first one enters after about 50
# frames of 8 ms), and the picture keeps changing.
moving=0
first=""
for _ in $(seq 1 30); do
  s=$(drv client-summary "$HOST")
  n=$(sed -n 's/^nonblack //p' <<<"$s")
  if [ "${n:-0}" -gt 0 ]; then
    first=$(sed -n 's/^hash //p' <<<"$s")
    break
  fi
done
took=$(($(ms) - started))
check "a train picture in the window" "$([ -n "$first" ] && echo yes)" "yes"
# Generous: the start of a Wine process and the driver's own calls count too.
check "the picture came soon ($took ms after the start)" "$([ "$took" -le 3000 ] && echo yes)" "yes"
screenshot "$KV_BUILD/preview.png"
hashes=""
for _ in 1 2 3; do
  sleep 0.3
  hashes+="$(drv client-summary "$HOST" | sed -n 's/^hash //p') "
done
check "the picture keeps changing" "$(tr ' ' '\n' <<<"$first $hashes" | grep -c . | tr -d ' ')/$(tr ' ' '\n' <<<"$first $hashes" | sort -u | grep -c .)" "4/4"
check "preview still running" "$(kill -0 "$preview" 2>/dev/null && echo running)" "running"

# Hiding the window ends the preview: it looks every frame, and its child
# goes within three seconds (under Wine 8 the preview sees a hidden parent of
# another process only after about two seconds, with main's saver of before
# the show session too; measured: the host hidden at 0.3 s, the child gone at
# 2.0-2.3 s); the process then ends, which
# Wine may take longer for on a loaded machine.
child=$(drv find-window --class KestranoPreview --parent "$HOST" --timeout 2000) || child=""
check "the preview's child is in the window" "$([ -n "$child" ] && echo yes)" "yes"
touch "$HIDE"
drv wait-gone "$HOST" --visible --timeout 3000 >/dev/null || true
hidden=$(ms)
if [ -n "$child" ]; then
  check "hidden window: the child goes within three seconds" \
    "$(drv wait-gone "$child" --timeout 3000 >/dev/null && echo yes || echo "still there after $(($(ms) - hidden)) ms")" "yes"
fi
wait_exit "$preview" 10 >/dev/null
check "hidden window: the preview ends ($(($(ms) - hidden)) ms after the window was hidden)" "$EXIT_CODE" "0"
drv post "$HOST" WM_CLOSE >/dev/null || true
wait_exit "$HOST_PID" 10 >/dev/null

# A handle that names no window: the preview gives up after about ten
# seconds.
start=$(date +%s)
wine "$SAVER" /p 987654 >/dev/null 2>&1 </dev/null &
preview=$!
wait_exit "$preview" 20 >/dev/null
took=$(($(date +%s) - start))
check "no such window: ends by itself" "$EXIT_CODE" "0"
check "no such window: after about ten seconds ($took s)" "$([ "$took" -ge 9 ] && [ "$took" -le 14 ] && echo yes)" "yes"

# /p alone: nothing to draw into, the program ends at once.
out=$(drv run-watch --timeout 5000 "$(winpath "$SAVER")" /p)
check "/p alone ends at once without a window" "$(grep -E '^(exit|windows)' <<<"$out" | tr '\n' ' ')" "exit 0 windows 0 "
finish
