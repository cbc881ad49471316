#!/usr/bin/env bash
# One 3840x2160 screen: with "Pixel Size" 0 (automatic) every show pixel is
# a 3x3 block, so the train band is three times as high as at pixel size 1.
# Measured on what reaches the screen: the band of a category 1 train reaches
# from the overhead wire (123 show rows above the track) down to the track,
# and both are whole screen rows of one grey once they are laid. The
# fixture's screen is 1024x768, so this test runs its own Xvfb and its own
# Wine prefix (kept in the build folder between runs).
. "$KV_SOURCE/tests/wine/lib.sh"
. "$KV_SOURCE/tests/wine/saver_lib.sh"

STATE=$KV_BUILD/wine-4k
mkdir -p "$STATE"
SAVER_PID=""
cleanup() {
  [ -n "$SAVER_PID" ] && kill "$SAVER_PID" 2>/dev/null
  end_own_screen
}
at_exit cleanup

own_screen "$STATE" Xvfb -screen 0 3840x2160x24 -nolisten tcp
xsetroot -solid black
wineserver -p >"$STATE/wineserver.log" 2>&1 </dev/null || true
# Wine's one-time work for a first window, before the saver's window is
# waited for (as the fixture does).
wine "$DRIVER" dlg-host 1 KvWarmUp >/dev/null 2>&1 </dev/null || true
check "the screen is 3840x2160" "$(drv screen-size)" "3840 2160"

# Only category 1 trains, which run under the overhead wire (on by default);
# the fastest laying and no dark pause.
drv reg-delete-key "$SETTINGS" >/dev/null || true
drv reg-write "$SETTINGS\\Companies" "H0m D" REG_DWORD 0 >/dev/null
drv reg-write "$SETTINGS\\Companies" "Linara" REG_DWORD 0 >/dev/null
set_timing 0 6

# first_and_count ROWS: the first row of a list of rows, and how many.
first_and_count() { [ "$1" = none ] && echo "- 0" || awk '{ print $1, NF }' <<<"$1"; }

declare -A SPACING THICKNESS
for size in 1 0; do
  drv reg-write "$SETTINGS\\View" "Pixel Size" REG_DWORD "$size" >/dev/null
  start_saver
  SAVER_PID=$PID
  check "pixel size $size: window comes up" "$([ -n "$WIN" ] && echo yes)" "yes"
  track=none wire=none
  for _ in $(seq 1 80); do
    track=$(drv full-rows 0xFFFFFF)
    wire=$(drv full-rows 0x606060)
    [ "$track" != none ] && [ "$wire" != none ] && break
    sleep 0.2
  done
  [ "$size" = 0 ] && screenshot "$KV_BUILD/pixel-size-4k-auto.png"
  end_saver "$PID"
  SAVER_PID=""
  read -r track_top track_rows <<<"$(first_and_count "$track")"
  read -r wire_top wire_rows <<<"$(first_and_count "$wire")"
  echo "pixel size $size: track rows $track, wire rows $wire"
  check "pixel size $size: track and wire are laid" "$([ "$track_rows" -gt 0 ] && [ "$wire_rows" -gt 0 ] && echo yes)" "yes"
  # The rows between the wire's top and the track's top, and the track's
  # thickness: both grow with the factor.
  SPACING[$size]=$([ "$track_rows" -gt 0 ] && [ "$wire_rows" -gt 0 ] && echo $((track_top - wire_top)) || echo -)
  THICKNESS[$size]=$track_rows
done
drv reg-delete-key "$SETTINGS" >/dev/null || true

check "pixel size 1: the wire 123 rows above the track" "${SPACING[1]}" "123"
expected=$([ "${SPACING[1]}" != - ] && echo $((SPACING[1] * 3)) || echo "3 x 123")
check "automatic: the band three times as high (wire to track)" "${SPACING[0]}" "$expected"
check "automatic: the track three times as thick" "${THICKNESS[0]}" "$((THICKNESS[1] * 3))"
finish
