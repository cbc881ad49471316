#!/usr/bin/env bash
# measure.sh BUILD_DIR RIG SECONDS [SETTING=VALUE...]
# The saver's cost under Wine, for the notes (not a test): CPU time of the
# saver's process, of the wineserver and of the X server per second of show
# over whole trains, the saver's wake-ups in the dark pauses, its resident
# memory, and the longest frame from its soak log. RIG is
#   1024    one 1024x768 screen (its own Xvfb)
#   1080    one 1920x1080 screen (its own Xvfb)
#   4k      one 3840x2160 screen (its own Xvfb)
#   4k-hd   a 3840x2160 monitor with a 1920x1080 one to its right (its own
#           Xorg with the dummy driver, 4k-and-hd.xorg.conf)
# Each rig has its own display and Wine prefix (BUILD_DIR/wine-figures/RIG).
# SETTING=VALUE pairs are "Subkey/Value Name=number" for the saver's
# settings, e.g. "View/Pixel Size=1"; the rest stay at their defaults.
# KV_FIGURES_SAVER names another saver file to measure (to compare builds)
# and KV_FIGURES_STATE the folder for its display's prefix and logs (default
# BUILD_DIR/wine-figures/RIG), so that two builds can run side by side.
# The CPU figures are whole trains, from one dark pause to the next, as
# tools/cost-meter measures them (built in build/native beside this tree;
# KV_COST_METER names another); SECONDS should hold several trains.
set -euo pipefail
build=$(cd "$1" && pwd)
rig=$2
seconds=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
state=${KV_FIGURES_STATE:-$build/wine-figures/$rig}
meter=${KV_COST_METER:-$here/../../build/native/bin/cost-meter}
[ -x "$meter" ] || { echo "measure: build the cost meter first: $meter is missing" >&2; exit 1; }
mkdir -p "$state"
saver=${KV_FIGURES_SAVER:-"$build/bin/Kestrano Vexa.scr"}
driver=$build/bin/kvdriver.exe
settings='HKCU\Software\Nordquell\Kestrano\Vexa2001'
. "$here/../../tests/wine/rig.sh"

saver_pid=""
cleanup() {
  set +e
  [ -n "$saver_pid" ] && kill "$saver_pid" 2>/dev/null
  rig_stop "$state"
  wait 2>/dev/null
}
trap cleanup EXIT
drv() { wine_answer "$driver" "$@"; }

case $rig in
  1024) rig_start "$build" "$state" xvfb 1024x768 ;;
  1080) rig_start "$build" "$state" xvfb 1920x1080 ;;
  4k) rig_start "$build" "$state" xvfb 3840x2160 ;;
  4k-hd) rig_start "$build" "$state" xorg "$here/4k-and-hd.xorg.conf" ;;
  *) echo "unknown rig $rig" >&2; exit 2 ;;
esac
server_pid=$RIG_SERVER_PID
echo "rig $rig: screen $(drv screen-size), display $DISPLAY"

drv reg-delete-key "$settings" >/dev/null || true
for pair in "$@"; do
  key=${pair%%/*} rest=${pair#*/}
  drv reg-write "$settings\\$key" "${rest%%=*}" REG_DWORD "${rest#*=}" >/dev/null
done
log=$state/soak.log
rm -f "$log"
logw=$(winepath -w "$log" 2>/dev/null </dev/null | tr -d '\r')
KV_SAVER_LOG=$logw wine "$saver" /s >/dev/null 2>&1 </dev/null &
saver_pid=$!
drv find-window --caption 'Kestrano VEXA 2001' --visible --timeout 20000 >/dev/null
sleep 2
# This prefix's wineserver: the one started with its WINEPREFIX.
wineserver_pid=""
for p in $(pgrep -x 'wineserver(64)?' -U "$(id -u)"); do
  tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && wineserver_pid=$p
done
"$meter" --pid "$saver_pid" --seconds "$seconds" --also wineserver="$wineserver_pid" --also xserver="$server_pid" \
  >"$state/costs.txt"
drv key ESC >/dev/null || true
sleep 1
echo "settings: ${*:-defaults}; $seconds s of show"
cat "$state/costs.txt"
if [ -f "$log" ]; then
  awk '/^train/ {
      for (i = 1; i < NF; i++) {
        if ($i == "longest-frame-us" && $(i + 1) > lf) lf = $(i + 1)
        if ($i == "run-start-frame-us" && $(i + 1) > rs) rs = $(i + 1)
        if ($i == "frames") fr += $(i + 1)
      }
      n++
    }
    END { printf "soak log: %d trains, %d frames with steps, longest frame %.1f ms, longest run-start frame %.1f ms\n", n, fr, lf / 1000, rs / 1000 }' "$log"
fi
