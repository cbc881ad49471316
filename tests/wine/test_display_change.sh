#!/usr/bin/env bash
# The screen grows from 1024x768 to 1280x1024 while the show runs (xrandr
# on Xorg's dummy driver; Xvfb cannot change its size): the saver window
# covers the whole new screen at once, and the show runs on all of it, its
# tracks across the full new width.
. "$KV_SOURCE/tests/wine/lib.sh"
. "$KV_SOURCE/tests/wine/saver_lib.sh"

STATE=$KV_BUILD/wine-resize
mkdir -p "$STATE"
SAVER_PID=""
cleanup() {
  [ -n "$SAVER_PID" ] && kill "$SAVER_PID" 2>/dev/null
  end_own_screen
}
at_exit cleanup

if ! command -v Xorg >/dev/null || ! command -v xrandr >/dev/null; then
  check "Xorg with the dummy driver and xrandr are installed (scripts/install-deps.sh)" "missing" "present"
  finish
fi
own_screen "$STATE" Xorg -config "$KV_SOURCE/tests/wine/resize.xorg.conf" -noreset -nolisten tcp \
  -logfile "$STATE/xorg.log"
xsetroot -solid '#2a5caa'
wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXVidMode /t REG_SZ /d N /f >/dev/null 2>&1 </dev/null
wineserver -k >/dev/null 2>&1 </dev/null || true
wineserver -w >/dev/null 2>&1 </dev/null || true
xrandr -s 1024x768 >/dev/null 2>&1

shot() { import -window root "$1" 2>/dev/null; }
colour_count() {
  convert "$1" -format %c histogram:info:- 2>/dev/null | awk -v c="$2" 'toupper($0) ~ c { s += $1 } END { print s + 0 }'
}

drv reg-delete-key "$SETTINGS" >/dev/null || true
# No dark pause and a step every 3 ms: tracks come within seconds.
set_timing 0 4
start_saver
SAVER_PID=$PID
check "window comes up" "$([ -n "$WIN" ] && echo yes)" "yes"
check "covers the 1024x768 screen" "$(drv window-info "$WIN" | grep '^rect ')" "rect 0 0 1024 768"

xrandr -s 1280x1024
rect=""
for _ in $(seq 1 50); do
  rect=$(drv window-info "$WIN" | grep '^rect ') || true
  [ "$rect" == "rect 0 0 1280 1024" ] && break
  sleep 0.2
done
check "covers the grown screen" "$rect" "rect 0 0 1280 1024"
uncovered=-1
for _ in $(seq 1 25); do
  shot "$STATE/grown.png"
  uncovered=$(colour_count "$STATE/grown.png" 2A5CAA)
  [ "$uncovered" == 0 ] && break
  sleep 0.2
done
check "no pixel of the grown screen shows the desktop" "$uncovered" "0"
# Tracks right across the new width: the show was laid out for it.
rows="none"
for _ in $(seq 1 60); do
  rows=$(drv full-rows 0xFFFFFF) || rows="none"
  [ "$rows" != "none" ] && break
  sleep 0.2
done
check "tracks across all 1280 columns" "$([ "$rows" != none ] && echo yes)" "yes"
shot "$KV_BUILD/display-change.png"
drv key ESC >/dev/null
wait_exit "$PID" 5 >/dev/null
check "a key still ends it" "$EXIT_CODE" "0"
SAVER_PID=""
drv reg-delete-key "$SETTINGS" >/dev/null || true
finish
