#!/usr/bin/env bash
# Measures kestrano-vexa on a private Xvfb: CPU per second of show, the
# frames per second and pace that --fps prints, and resident memory.
#   scripts/measure-hack.sh [WIDTHxHEIGHT] [SECONDS] [hack options...]
# Defaults: 1920x1080, 60 seconds, the default settings on the root window.
# Build first (cmake --build --preset native). Ends what it starts.
set -euo pipefail

size=${1:-1920x1080}
seconds=${2:-60}
shift $(( $# > 2 ? 2 : $# ))
root=$(cd "$(dirname "$0")/.." && pwd)
hack=$root/build/native/bin/kestrano-vexa
[ -x "$hack" ] || { echo "measure-hack: build first: $hack is missing" >&2; exit 1; }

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
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(head -1 "$work/display")"

DISPLAY=$display XSCREENSAVER_WINDOW= "$hack" --root --fps "$@" >"$work/fps.log" 2>&1 &
hack_pid=$!
sleep 1
ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
start_ticks=$(cpu_ticks $hack_pid)
start_server=$(cpu_ticks $xvfb_pid)
start_ns=$(date +%s%N)
sleep "$seconds"
end_ticks=$(cpu_ticks $hack_pid)
end_server=$(cpu_ticks $xvfb_pid)
end_ns=$(date +%s%N)
rss=$(awk '/^VmRSS/ {print $2}' "/proc/$hack_pid/status")
hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$hack_pid/status")

awk -v t=$((end_ticks - start_ticks)) -v server=$((end_server - start_server)) -v hz="$ticks_per_second" -v ns=$((end_ns - start_ns)) -v size="$size" \
    -v rss="$rss" -v hwm="$hwm" 'BEGIN {
  wall = ns / 1e9; cpu = t / hz
  printf "size %s, %.1f s of show: CPU %.2f s = %.2f %% of one core (the X server: %.2f %%); resident %.1f MB (peak %.1f MB)\n",
         size, wall, cpu, 100 * cpu / wall, 100 * server / hz / wall, rss / 1024, hwm / 1024 }'
# The --fps lines of the measured span: mean frames per second, steps per second and pace.
awk 'NR > 1 && /FPS:/ { n++; f += $2; s += $4; p += $6; if (min == "" || $6 < min) min = $6 }
     END { if (n) printf "--fps over %d s: %.1f frames/s, %.1f steps/s, pace %.3f (lowest second %.2f)\n",
                         n, f / n, s / n, p / n, min }' "$work/fps.log"
