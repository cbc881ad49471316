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

own_screen 4k xvfb 3840x2160
xsetroot -solid black
check "the screen is 3840x2160" "$(drv screen-size)" "3840 2160"

# Only category 1 trains, which run under the overhead wire (on by default);
# the fastest laying and no dark pause.
drv reg-delete-key "$SETTINGS" >/dev/null || true
drv reg-write "$SETTINGS\\Companies" "H0m D" REG_DWORD 0 >/dev/null
drv reg-write "$SETTINGS\\Companies" "Linara" REG_DWORD 0 >/dev/null
set_timing 0 6

# first_and_count ROWS: the first row of a list of rows, and how many.
first_and_count() { [ "$1" = none ] && echo "- 0" || awk '{ print $1, NF }' <<<"$1"; }

# Sets track and wire to their full rows ("none" when there are none yet);
# succeeds once both are laid.
track_and_wire_laid() {
  track=$(drv full-rows 0xFFFFFF) || track=none
  wire=$(drv full-rows 0x606060) || wire=none
  [ "$track" != none ] && [ "$wire" != none ]
}

declare -A SPACING THICKNESS
for size in 1 0; do
  drv reg-write "$SETTINGS\\View" "Pixel Size" REG_DWORD "$size" >/dev/null
  start_saver
  check "pixel size $size: window comes up" "$([ -n "$WIN" ] && echo yes)" "yes"
  track=none wire=none
  wait_until 30 track_and_wire_laid || true
  [ "$size" = 0 ] && screenshot "$KV_BUILD/pixel-size-4k-auto.png"
  end_saver "$PID"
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
