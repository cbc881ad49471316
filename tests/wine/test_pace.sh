#!/usr/bin/env bash
# The show's pace and smoothness as they reach the screen. The native
# screen sampler (tools/screen-sampler) grabs the screen every 2 ms while the
# tracks are laid at the default speed (a step every 3 ms): laying the line
# across the 1024-pixel screen follows the clock (1280 steps' worth of time,
# with generous bounds for a shared machine), and the screen changes many
# times a second meanwhile.
. "$KV_SOURCE/tests/wine/lib.sh"
. "$KV_SOURCE/tests/wine/saver_lib.sh"

SAMPLER=${KV_SCREEN_SAMPLER:-$KV_SOURCE/build/native/bin/screen-sampler}
SAMPLES=$KV_BUILD/pace-samples.txt
if [ ! -x "$SAMPLER" ]; then
  check "screen sampler built by the native preset ($SAMPLER)" "missing" "present"
  finish
fi
read -r SW SH <<<"$(drv screen-size)"

drv reg-delete-key "$SETTINGS" >/dev/null || true
# Two seconds of darkness: the sampler is watching before the first step.
set_timing 2 4
start_saver
check "window comes up" "$([ -n "$WIN" ] && echo yes)" "yes"
"$SAMPLER" --seconds 9 --interval-ms 2 --out "$SAMPLES" || true
end_saver "$PID"
drv reg-delete-key "$SETTINGS" >/dev/null || true

# The laying: from the first change within one track band to the first
# that does not (tools/wine-figures/laying.awk).
read -r first run updates edge <<<"$(awk -v W="$SW" -f "$KV_SOURCE/tools/wine-figures/laying.awk" "$SAMPLES")"
echo "samples: $(grep -c '^[0-9]' "$SAMPLES") changes; laying from $first ms to $run ms, $updates screen updates, the strip's leading end at $edge px/s"
if [ "$run" = - ]; then
  check "the laying and the run's start were seen" "no" "yes"
  finish
fi
# The laying follows the clock: 1280 steps of 3 ms. A show paced by its
# timer (a step per 15.6 ms tick) or by its frames (a step per frame) would
# take five times as long; a busy machine only makes the frames coarser.
# (The close figures are tools/wine-figures/pace.sh's.)
expected=$((1280 * 3))
took=$(awk -v a="$first" -v b="$run" 'BEGIN { printf "%.0f", b - a }')
check "laying takes about 1280 x 3 ms, between half and twice that (took $took ms)" \
  "$(awk -v t="$took" -v e="$expected" 'BEGIN { print (t >= e * 0.5 && t <= e * 2) ? "yes" : "no" }')" "yes"
# The strip grows many times a second, not in a few jumps (on a two-core
# machine loaded fifteen times over it still changed 15 times a second).
rate=$(awk -v n="$updates" -v t="$took" 'BEGIN { printf "%.1f", n * 1000 / t }')
check "the screen changes at least 10 times a second while the tracks are laid ($rate)" \
  "$(awk -v r="$rate" 'BEGIN { print (r >= 10) ? "yes" : "no" }')" "yes"
finish
