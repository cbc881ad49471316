#!/usr/bin/env bash
# Sets up the machine, builds the 64-bit Windows programs and starts the
# screen saver under Wine: on $DISPLAY when there is one, otherwise on a
# private Xvfb. After a while (long enough for tracks and a train) it takes a
# screenshot, says where it is, ends the saver with a key press and cleans up.
#
#   bash scripts/run-saver.sh            # about 40 seconds of show: tracks, then a train
#   KV_SHOW_SECONDS=30 bash scripts/run-saver.sh
#
# Wine runs in its own prefix under build/, so your own ~/.wine is not touched.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/install-deps.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64

build=$root/build/win64
saver="$build/bin/Kestrano Vexa.scr"
driver=$build/bin/kvdriver.exe
shot=$root/build/screenshot.png
work=$root/build/run-saver
seconds=${KV_SHOW_SECONDS:-40}
case $seconds in '' | *[!0-9]*) echo "KV_SHOW_SECONDS must be a whole number" >&2; exit 2 ;; esac
mkdir -p "$work"

export WINEPREFIX=$root/build/wine-prefix
export WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installer dialogs when the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="

xvfb_pid=""
saver_pid=""
cleanup() {
  if [ -n "$saver_pid" ] && kill -0 "$saver_pid" 2>/dev/null; then kill "$saver_pid" 2>/dev/null || true; fi
  # Our own prefix: ending its wineserver ends every Wine process in it.
  wineserver -k >/dev/null 2>&1 </dev/null || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo "run-saver: using display $DISPLAY"
else
  for n in $(seq 90 140); do
    if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then DISPLAY=:$n; break; fi
  done
  export DISPLAY
  Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 </dev/null &
  xvfb_pid=$!
  for _ in $(seq 1 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  echo "run-saver: no display given; started a private Xvfb on $DISPLAY"
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "run-saver: creating the Wine prefix $WINEPREFIX (takes a few seconds, once)"
  wineboot -i >"$work/wineboot.log" 2>&1 </dev/null
fi

echo "run-saver: starting \"Kestrano Vexa.scr\" /s for $seconds seconds"
wine "$saver" /s >"$work/saver.log" 2>&1 </dev/null &
saver_pid=$!
sleep "$seconds"

import -window root "$shot"
echo "run-saver: screenshot in $shot"

if kill -0 "$saver_pid" 2>/dev/null; then
  # A key press ends the saver the way a user would.
  wine "$driver" key SPACE >/dev/null 2>&1 </dev/null || true
  for _ in $(seq 1 50); do
    kill -0 "$saver_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$saver_pid" 2>/dev/null; then
    echo "run-saver: the saver did not end on a key press; stopping it"
  else
    echo "run-saver: the saver ended on a key press"
  fi
else
  echo "run-saver: the saver had already ended (see $work/saver.log)"
fi
