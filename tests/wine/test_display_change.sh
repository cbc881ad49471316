#!/usr/bin/env bash
# The screen grows from 1024x768 to 1280x1024 while the show runs (xrandr
# on Xorg's dummy driver; Xvfb cannot change its size): the saver window
# covers the whole new screen at once, and the show runs on all of it, its
# tracks across the full new width.
. "$KV_SOURCE/tests/wine/lib.sh"
. "$KV_SOURCE/tests/wine/saver_lib.sh"

if ! command -v xrandr >/dev/null; then
  check "xrandr is installed (scripts/install-deps.sh)" "missing" "present"
  finish
fi
own_screen resize xorg "$KV_SOURCE/tests/wine/resize.xorg.conf"
xsetroot -solid '#2a5caa'
xrandr -s 1024x768 >/dev/null 2>&1

drv reg-delete-key "$SETTINGS" >/dev/null || true
# No dark pause and a step every 3 ms: tracks come within seconds.
set_timing 0 4
start_saver
check "window comes up" "$([ -n "$WIN" ] && echo yes)" "yes"
check "covers the 1024x768 screen" "$(drv window-info "$WIN" | grep '^rect ')" "rect 0 0 1024 768"

xrandr -s 1280x1024
covers() { rect=$(drv window-info "$WIN" | grep '^rect ') && [ "$rect" == "$1" ]; }
rect=""
wait_until 20 covers "rect 0 0 1280 1024" || true
check "covers the grown screen" "$rect" "rect 0 0 1280 1024"
desktop_covered() { screenshot "$STATE/grown.png"; uncovered=$(colour_count "$STATE/grown.png" 2A5CAA); [ "$uncovered" == 0 ]; }
uncovered=-1
wait_until 10 desktop_covered || true
check "no pixel of the grown screen shows the desktop" "$uncovered" "0"
# Tracks right across the new width: the show was laid out for it.
check "tracks across all 1280 columns" "$(wait_until 20 track_laid && echo yes)" "yes"
screenshot "$KV_BUILD/display-change.png"
drv key ESC >/dev/null
wait_exit "$PID" 5 >/dev/null
check "a key still ends it" "$EXIT_CODE" "0"
drv reg-delete-key "$SETTINGS" >/dev/null || true
finish
