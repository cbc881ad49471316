#!/usr/bin/env bash
# The full-screen saver (/s): what it shows, how input ends it, the
# single-instance guard and the system's own screen-saver request.
. "$KV_SOURCE/tests/wine/lib.sh"
. "$KV_SOURCE/tests/wine/saver_lib.sh"

read -r SW SH <<<"$(drv screen-size)"

# --- The show: a track line of grey 255 across the screen, then a train
# between the overhead wire (123 rows above the line) and the rail: many
# lit pixels in several colours. Fast settings so that it comes within
# seconds.
drv reg-delete-key "$SETTINGS" >/dev/null || true
set_timing 0 6
start_saver
check "window comes up" "$([ -n "$WIN" ] && echo yes)" "yes"
info=$(drv window-info "$WIN")
check "covers the screen" "$(grep '^rect ' <<<"$info")" "rect 0 0 $SW $SH"
check "topmost" "$(grep '^topmost ' <<<"$info")" "topmost 1"
check "screen-saver flag set" "$(drv saver-running)" "1"
check "cursor hidden" "$(drv cursor | cut -d' ' -f3)" "0"
wait_until 60 track_laid || true
track=$TRACK_ROWS
check "a full track line of grey 255" "$([ "$track" != none ] && echo yes)" "yes"
lit=0 colours=0
if [ "$track" != none ]; then
  y=${track%% *}
  deadline=$((SECONDS + 60))
  while [ $SECONDS -lt $deadline ]; do
    summary=$(drv screen-summary 0 $((y - 122 > 0 ? y - 122 : 0)) "$SW" "$y")
    lit=$(sed -n 's/^nonblack //p' <<<"$summary")
    colours=$(sed -n 's/^colors //p' <<<"$summary")
    # Six colours besides black, and more pixels than a wire or a pole.
    [ "${lit:-0}" -ge 2000 ] && [ "${colours:-0}" -ge 7 ] && break
    sleep 0.1
  done
fi
check "a train between the wire and the rail ($lit lit pixels, $colours colours)" \
  "$([ "${lit:-0}" -ge 2000 ] && [ "${colours:-0}" -ge 7 ] && echo yes)" "yes"
screenshot "$KV_BUILD/saver-show.png"
end_saver "$PID"

# From here on the show stays in its first dark pause: input is all that
# happens.
set_timing 30 4

# --- "Clear Screen" off: what the screen showed when the saver started
# stays behind the show; on: the screen goes black. A coloured window stands
# for the desktop; it goes once the saver is up, so what shows there is the
# saver's own copy (or its black).
for clear in 0 1; do
  start_host 200 150 "Desktop" --popup --x 50 --y 50 --background 0x2040C0
  wait_until 30 pixel_is 150 120 0x2040C0 || true
  drv reg-write "$SETTINGS\\View" "Clear Screen" REG_DWORD "$clear" >/dev/null
  start_saver
  drv post "$HOST" WM_CLOSE >/dev/null || true
  wait_exit "$HOST_PID" 10 >/dev/null
  expected=$([ "$clear" = 0 ] && echo 0x2040C0 || echo 0x000000)
  wait_until 30 pixel_is 150 120 "$expected" || true
  check "Clear Screen $clear: the screen behind the dark pause" "$(drv pixel 150 120)" "$expected"
  end_saver "$PID"
done
drv reg-delete "$SETTINGS\\View" "Clear Screen" >/dev/null || true

# --- A key press ends it; flag and cursor are restored.
start_saver
drv key SPACE >/dev/null
wait_exit "$PID" 5 >/dev/null
check "key press: exit code" "$EXIT_CODE" "0"
check "key press: flag back to 0" "$(drv saver-running)" "0"
check "key press: cursor shown" "$(drv cursor | cut -d' ' -f3)" "1"

# --- One click ends it.
start_saver
drv click $((SW / 2)) $((SH / 2)) >/dev/null
wait_exit "$PID" 5 >/dev/null
check "one click ends it" "$EXIT_CODE" "0"

# --- Mouse movement: four moves within a second are tolerated, the fifth
# ends it; four, a pause over a second, and four more are tolerated.
# (The window may get one move of its own when it appears: wait for the
# tolerance to refill first.)
start_saver
sleep 1.5
drv mouse-moves 100 100 100 100 >/dev/null
wait_exit "$PID" 1 >/dev/null
check "four moves keep it running" "$EXIT_CODE" "running"
sleep 0.6
drv mouse-moves 100 100 100 100 1500 100 100 100 100 >/dev/null
wait_exit "$PID" 1 >/dev/null
check "four, pause, four keep it running" "$EXIT_CODE" "running"
sleep 0.6
drv mouse-moves 100 100 100 100 100 >/dev/null
wait_exit "$PID" 5 >/dev/null
check "the fifth move within a second ends it" "$EXIT_CODE" "0"

# --- A second saver ends by itself; the first goes on. SC_SCREENSAVE sent
# to the running saver starts nothing.
start_saver
first=$PID
firstWin=$WIN
wine "$SAVER" /s >/dev/null 2>&1 </dev/null &
second=$!
wait_exit "$second" 10 >/dev/null
check "second saver ends by itself" "$EXIT_CODE" "0"
check "first saver goes on" "$(kill -0 "$first" 2>/dev/null && echo running)" "running"
check "first window still up" "$(drv find-window --caption "$CAPTION" --visible)" "$firstWin"
check "the second one left the screen-saver flag set" "$(drv saver-running)" "1"
check "SC_SCREENSAVE is answered 1" "$(drv send "$firstWin" WM_SYSCOMMAND 0xF140)" "1"
sleep 1
check "SC_SCREENSAVE starts nothing" "$(saver_windows)" "1"
drv key ESC >/dev/null
wait_exit "$first" 5 >/dev/null
check "first saver ends on a key" "$EXIT_CODE" "0"

drv reg-delete-key "$SETTINGS" >/dev/null || true
finish
