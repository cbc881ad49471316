#!/usr/bin/env bash
# Two monitors side by side: a 1024x768 main monitor with a 1280x1024 one to
# its right. Xvfb cannot place screens side by side, so this test runs its
# own Xorg with the dummy video driver and Xinerama (two-monitors.xorg.conf)
# and its own Wine prefix on it. The saver covers both monitors: no pixel
# keeps the desktop colour, each monitor shows its own tracks (the default
# "Monitors" 0), and a click or mouse moves over the second monitor end it
# as they do over the first.
. "$KV_SOURCE/tests/wine/lib.sh"
. "$KV_SOURCE/tests/wine/saver_lib.sh"

STATE=$KV_BUILD/wine-monitors
mkdir -p "$STATE"
XORG_PID=""
SAVER_PID=""
cleanup() {
  [ -n "$SAVER_PID" ] && kill "$SAVER_PID" 2>/dev/null || true
  WINEPREFIX=$STATE/prefix wineserver -k >/dev/null 2>&1 </dev/null || true
  [ -n "$XORG_PID" ] && kill "$XORG_PID" 2>/dev/null || true
}
trap cleanup EXIT

if ! command -v Xorg >/dev/null; then
  check "Xorg with the dummy driver is installed (scripts/install-deps.sh)" "missing" "present"
  finish
fi
for n in $(seq 121 160); do
  if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then display=:$n; break; fi
done
Xorg "$display" -config "$KV_SOURCE/tests/wine/two-monitors.xorg.conf" -noreset -nolisten tcp \
  -logfile "$STATE/xorg.log" >/dev/null 2>&1 </dev/null &
XORG_PID=$!
for _ in $(seq 1 100); do
  [ -e /tmp/.X11-unix/X${display#:} ] && break
  sleep 0.1
done
export DISPLAY=$display WINEPREFIX=$STATE/prefix
xsetroot -solid '#2a5caa'
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >"$STATE/wineboot.log" 2>&1 </dev/null
  wineserver -w >/dev/null 2>&1 </dev/null
fi
# Wine 8 cannot list the monitors of this server with XVidMode on.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXVidMode /t REG_SZ /d N /f >/dev/null 2>&1 </dev/null
# A fresh prefix has listed the monitors once already, with XVidMode on (one
# monitor); a new server lists them afresh under the setting.
wineserver -k >/dev/null 2>&1 </dev/null || true
wineserver -w >/dev/null 2>&1 </dev/null || true
wineserver -p >"$STATE/wineserver.log" 2>&1 </dev/null || true

# pixels COLOUR: how many screen pixels have the colour (#rrggbb).
shot() { import -window root "$1" 2>/dev/null; }
colour_count() {
  convert "$1" -format %c histogram:info:- 2>/dev/null | grep -i "$2" | awk '{ s += $1 } END { print s + 0 }'
}
# full_rows SHOT LEFT RIGHT: rows that are white from LEFT to RIGHT.
full_rows() {
  convert "$1" -crop "$(($3 - $2))x1024+$2+0" +repage -colorspace gray -scale "1x1024!" -depth 8 txt:- 2>/dev/null |
    awk -F'[,: ]+' '/#FFFFFF|gray\(255\)/ { print $2 }' | tr '\n' ' '
}

drv reg-delete-key "$SETTINGS" >/dev/null || true
# A step every 3 ms: the tracks lie complete on both monitors from about the
# fifth second to the seventh at least.
set_timing 0 4
start_saver
SAVER_PID=$PID
check "window comes up" "$([ -n "$WIN" ] && echo yes)" "yes"
check "covers both monitors" "$(drv window-info "$WIN" | grep '^rect ')" "rect 0 0 2304 1024"
sleep 1
shot "$STATE/two-monitors.png"
check "no pixel keeps the desktop colour" "$(colour_count "$STATE/two-monitors.png" 2A5CAA)" "0"
main="" second=""
for _ in $(seq 1 40); do
  shot "$STATE/two-monitors.png"
  main=$(full_rows "$STATE/two-monitors.png" 0 1024)
  second=$(full_rows "$STATE/two-monitors.png" 1024 2304)
  [ -n "$main" ] && [ -n "$second" ] && break
  sleep 0.2
done
cp "$STATE/two-monitors.png" "$KV_BUILD/two-monitors.png"
check "tracks across the main monitor" "$([ -n "$main" ] && echo yes)" "yes"
check "tracks across the second monitor" "$([ -n "$second" ] && echo yes)" "yes"
xdotool mousemove 1600 500 click 1
wait_exit "$PID" 5 >/dev/null
check "a click on the second monitor ends it" "$EXIT_CODE" "0"
SAVER_PID=""

set_timing 30 4
start_saver
SAVER_PID=$PID
sleep 1.5
for x in 1500 1510 1520 1530 1540 1550; do xdotool mousemove "$x" 600; sleep 0.05; done
wait_exit "$PID" 5 >/dev/null
check "mouse moves over the second monitor end it" "$EXIT_CODE" "0"
SAVER_PID=""
drv reg-delete-key "$SETTINGS" >/dev/null || true
finish
