#!/usr/bin/env bash
# The show's pace and smoothness as they reach the screen. The native
# screen sampler (tools/screen-sampler) grabs the screen every 2 ms while the
# tracks are laid at the default speed (a step every 3 ms): laying the line
# across the 1024-pixel screen takes 1280 steps' worth of time within 5 %, and
# the screen changes at least 45 times a second meanwhile.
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

# The laying: from the first change that lies within one track band (the
# line, with the overhead wire 123 rows above it for category 1) to the
# first that does not (the train run's first frame draws the corner pictures).
read -r first run updates edge <<<"$(awk -v W="$SW" '
  /^#/ { next }
  { height = $5 - $3 }
  !started && height <= 124 { started = 1; t0 = $1; leftward = ($4 == W) }
  started && !ended && height > 124 { ended = 1; t1 = $1 }
  started && !ended {
    n++
    # The leading end of the strip while it crosses the screen (a figure only).
    x = leftward ? $2 : $4
    if (x > 0 && x < W) { if (!seen) { seen = 1; e0 = $1; x0 = x } e1 = $1; x1 = x }
  }
  END {
    if (!ended) { print "- - - -"; exit }
    printf "%.1f %.1f %d %.0f\n", t0, t1, n, (e1 > e0) ? (x1 > x0 ? x1 - x0 : x0 - x1) * 1000 / (e1 - e0) : 0
  }' "$SAMPLES")"
echo "samples: $(grep -c '^[0-9]' "$SAMPLES") changes; laying from $first ms to $run ms, $updates screen updates, the strip's leading end at $edge px/s"
if [ "$run" = - ]; then
  check "the laying and the run's start were seen" "no" "yes"
  finish
fi
expected=$((1280 * 3))
took=$(awk -v a="$first" -v b="$run" 'BEGIN { printf "%.0f", b - a }')
check "laying takes 1280 x 3 ms within 5 % (took $took ms)" \
  "$(awk -v t="$took" -v e="$expected" 'BEGIN { print (t >= e * 0.95 && t <= e * 1.05) ? "yes" : "no" }')" "yes"
rate=$(awk -v n="$updates" -v t="$took" 'BEGIN { printf "%.1f", n * 1000 / t }')
check "the screen changes at least 45 times a second while the tracks are laid ($rate)" \
  "$(awk -v r="$rate" 'BEGIN { print (r >= 45) ? "yes" : "no" }')" "yes"
finish
