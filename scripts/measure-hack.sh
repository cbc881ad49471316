#!/usr/bin/env bash
# Measures kestrano-vexa on a private Xvfb, for the notes (not a test): CPU
# of the program and of the X server per second of show over whole trains
# (from one dark pause to the next, tools/cost-meter), the program's wake-ups
# in the dark pauses and its resident memory.
#   scripts/measure-hack.sh [WIDTHxHEIGHT] [SECONDS] [hack options...]
# Defaults: 1920x1080, 120 seconds (several trains), the default settings on
# the root window. KV_HACK names another build of the program (to compare
# builds side by side). Pass --fps to see its own meter too (it draws a line
# in every frame, which costs). Build first (cmake --build --preset native).
# Ends what it starts.
set -euo pipefail

size=${1:-1920x1080}
seconds=${2:-120}
shift $(( $# > 2 ? 2 : $# ))
root=$(cd "$(dirname "$0")/.." && pwd)
hack=${KV_HACK:-$root/build/native/bin/kestrano-vexa}
meter=$root/build/native/bin/cost-meter
for program in "$hack" "$meter"; do
  [ -x "$program" ] || { echo "measure-hack: build first: $program is missing" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
hack_pid=""
cleanup() {
  [ -n "$hack_pid" ] && kill "$hack_pid" 2>/dev/null && wait "$hack_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(head -1 "$work/display")"

DISPLAY=$display XSCREENSAVER_WINDOW= "$hack" --root "$@" >"$work/hack.log" 2>&1 &
hack_pid=$!
sleep 1
echo "size $size, $seconds s of show, $("$hack" --version 2>/dev/null || echo "$hack")"
DISPLAY=$display "$meter" --pid "$hack_pid" --seconds "$seconds" --also xserver="$xvfb_pid"
if grep -q 'FPS:' "$work/hack.log"; then
  # The --fps lines: mean frames per second, steps per second and pace.
  awk 'NR > 1 && /FPS:/ { n++; f += $2; s += $4; p += $6; if (min == "" || $6 < min) min = $6 }
       END { if (n) printf "--fps over %d s: %.1f frames/s, %.1f steps/s, pace %.3f (lowest second %.2f)\n",
                           n, f / n, s / n, p / n, min }' "$work/hack.log"
fi
