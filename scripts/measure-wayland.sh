#!/usr/bin/env bash
# Measures kestrano-vexa as a Wayland client under a headless sway, for the
# notes (not a test): CPU of the program and of sway per second of show over
# whole trains (tools/cost-meter; the program's own wake-ups mark the dark
# pauses, in which it sleeps), its wake-ups in the dark pauses and its
# resident memory. With --beside-x11 the X11 program runs at the same
# size on a private Xvfb at the same time (scripts/measure-hack.sh) and both
# rows are printed.
#   scripts/measure-wayland.sh [--beside-x11] [WIDTHxHEIGHT[@SCALE]] [SECONDS] [show options...]
# Defaults: 1280x720 at scale 1, 120 seconds, default settings. As root it
# runs sway as a throw-away user (sway refuses root) and removes it again.
# Build first (cmake --build --preset native). Ends what it starts.
set -euo pipefail

beside=0
if [ "${1:-}" = --beside-x11 ]; then beside=1; shift; fi
spec=${1:-1280x720}
seconds=${2:-120}
shift $(( $# > 2 ? 2 : $# ))
size=${spec%@*}
scale=1
[ "$spec" != "$size" ] && scale=${spec#*@}
root=$(cd "$(dirname "$0")/.." && pwd)
hack=$root/build/native/bin/kestrano-vexa
meter=$root/build/native/bin/cost-meter
for program in "$hack" "$meter"; do
  [ -x "$program" ] || { echo "measure-wayland: build first: $program is missing" >&2; exit 1; }
done

work=$(mktemp -d)
user=""
sway_pid=""
hack_pid=""
x11_pid=""
cleanup() {
  for pid in $hack_pid $sway_pid $x11_pid; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  [ -n "$user" ] && userdel "$user"
  rm -rf "$work"
}
trap cleanup EXIT

as_user=()
if [ "$(id -u)" -eq 0 ]; then
  user=kvwaylandcost$$
  useradd --no-create-home --home-dir "$work" --shell /usr/sbin/nologin "$user"
  chown "$user" "$work"
  as_user=(setpriv --reuid="$user" --regid="$user" --clear-groups)
fi
chmod 700 "$work"
cp "$hack" "$work/kestrano-vexa"
printf 'output * bg #305030 solid_color\noutput HEADLESS-1 mode %s scale %s\n' "$size" "$scale" >"$work/sway.config"
[ -n "$user" ] && chown "$user" "$work/kestrano-vexa" "$work/sway.config"

base=(env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work")
"${as_user[@]}" "${base[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  SWAYSOCK="$work/sway.sock" sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
sway_pid=$!
for _ in $(seq 100); do [ -S "$work/wayland-1" ] && break; sleep 0.1; done
[ -S "$work/wayland-1" ] || { cat "$work/sway.log" >&2; exit 1; }
"${as_user[@]}" "${base[@]}" WAYLAND_DISPLAY=wayland-1 "$work/kestrano-vexa" "$@" >"$work/hack.log" 2>&1 &
hack_pid=$!
if [ $beside = 1 ]; then
  bash "$root/scripts/measure-hack.sh" "$size" "$seconds" "$@" >"$work/x11.log" 2>&1 &
  x11_pid=$!
fi
sleep 1
echo "== Wayland: sway headless, $size at scale $scale, $seconds s of show"
"$meter" --pid "$hack_pid" --seconds "$seconds" --changes-of "$hack_pid" --also sway="$sway_pid"
if [ $beside = 1 ]; then
  wait "$x11_pid" || { cat "$work/x11.log" >&2; exit 1; }
  x11_pid=""
  echo "== X11: Xvfb, $size, at the same time"
  cat "$work/x11.log"
fi
