#!/usr/bin/env bash
# Two monitors side by side: a 1024x768 main monitor with a 1280x1024 one to
# its right. Xvfb cannot place screens side by side, so this test runs its
# own Xorg with the dummy video driver and Xinerama (two-monitors.xorg.conf)
# and its own Wine prefix on it. The saver covers both monitors: no pixel
# keeps the desktop colour, each monitor shows its own tracks (the default
# "Monitors" 0), and a click or mouse moves over the second monitor end it
# as they do over the first. "Monitors" 1 runs one show across both: its
# track lies on the same screen row of both, within the rows both have.
# "Monitors" 2 runs the show on the main monitor only: the second is black.
. "$KV_SOURCE/tests/wine/lib.sh"
. "$KV_SOURCE/tests/wine/saver_lib.sh"

own_screen monitors xorg "$KV_SOURCE/tests/wine/two-monitors.xorg.conf"
xsetroot -solid '#2a5caa'

# full_rows SHOT LEFT RIGHT ROWS: rows (of the first ROWS) that are white from
# LEFT to RIGHT. The main monitor has 768 rows: what the X screen holds below
# them lies on no monitor, and Wine leaves stripes of the window's lowest
# rows there now and then (nobody sees them).
full_rows() {
  convert "$1" -crop "$(($3 - $2))x$4+$2+0" +repage -colorspace gray -scale "1x$4!" -depth 8 txt:- 2>/dev/null |
    awk -F'[,: ]+' '/#FFFFFF|gray\(255\)/ { print $2 }' | tr '\n' ' '
}

drv reg-delete-key "$SETTINGS" >/dev/null || true
# A step every 3 ms: the tracks lie complete on both monitors from about the
# fifth second to the seventh at least.
set_timing 0 4
start_saver
check "window comes up" "$([ -n "$WIN" ] && echo yes)" "yes"
check "covers both monitors" "$(drv window-info "$WIN" | grep '^rect ')" "rect 0 0 2304 1024"
sleep 1
screenshot "$STATE/two-monitors.png"
check "no pixel keeps the desktop colour" "$(colour_count "$STATE/two-monitors.png" 2A5CAA)" "0"
# tracks_on SHOT main|both: takes a shot, sets main and second (the rows of
# each monitor that are white across it), and succeeds once the main monitor
# (or both) shows a track across.
tracks_on() {
  screenshot "$1"
  main=$(full_rows "$1" 0 1024 768)
  second=$(full_rows "$1" 1024 2304 1024)
  [ -n "$main" ] && { [ "$2" = main ] || [ -n "$second" ]; }
}
wait_until 20 tracks_on "$STATE/two-monitors.png" both || true
cp "$STATE/two-monitors.png" "$KV_BUILD/two-monitors.png"
check "tracks across the main monitor" "$([ -n "$main" ] && echo yes)" "yes"
check "tracks across the second monitor" "$([ -n "$second" ] && echo yes)" "yes"
xdotool mousemove 1600 500 click 1
wait_exit "$PID" 5 >/dev/null
check "a click on the second monitor ends it" "$EXIT_CODE" "0"

set_timing 30 4
start_saver
sleep 1.5
for x in 1500 1510 1520 1530 1540 1550; do xdotool mousemove "$x" 600; sleep 0.05; done
wait_exit "$PID" 5 >/dev/null
check "mouse moves over the second monitor end it" "$EXIT_CODE" "0"

# One show across (1) and the main monitor only (2). No dark pause and the
# fastest laying: the tracks lie complete within a few seconds. One show
# across lays its track from one monitor to the other.
set_timing 0 6
drv reg-write "$SETTINGS\\View" "Monitors" REG_DWORD 1 >/dev/null
start_saver
wait_until 20 tracks_on "$STATE/span.png" both || true
end_saver "$PID"
cp "$STATE/span.png" "$KV_BUILD/two-monitors-span.png"
check "Monitors 1: a track across the main monitor" "$([ -n "$main" ] && echo yes)" "yes"
check "Monitors 1: the same track rows across the second monitor" "$second" "$main"
# The second monitor has rows below the main one's: the track keeps off them.
check "Monitors 1: the track within the rows both monitors have" \
  "$(awk '{ print ($NF < 768) ? "yes" : "no" }' <<<"${second:-768}")" "yes"

drv reg-write "$SETTINGS\\View" "Monitors" REG_DWORD 2 >/dev/null
start_saver
wait_until 20 tracks_on "$STATE/main-only.png" main || true
end_saver "$PID"
cp "$STATE/main-only.png" "$KV_BUILD/two-monitors-main-only.png"
check "Monitors 2: a track across the main monitor" "$([ -n "$main" ] && echo yes)" "yes"
check "Monitors 2: no pixel keeps the desktop colour" "$(colour_count "$STATE/main-only.png" 2A5CAA)" "0"
convert "$STATE/main-only.png" -crop 1280x1024+1024+0 +repage "$STATE/main-only-second.png"
check "Monitors 2: the second monitor is all black" \
  "$(colour_count "$STATE/main-only-second.png" '#000000')" "$((1280 * 1024))"
drv reg-delete-key "$SETTINGS" >/dev/null || true
finish
