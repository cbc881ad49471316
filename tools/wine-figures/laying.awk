# Reads the screen sampler's output (tools/screen-sampler) taken while the
# saver lays its first tracks; prints "FIRST RUN UPDATES EDGE": the time in
# ms of the first change that lies within one track band (the line, with the
# overhead wire 123 rows above it for category 1), of the first that does not
# (the train run's first frame draws the corner pictures), the screen
# changes in between, and the speed in px/s of the strip's leading end while
# it crosses the screen; "- - - -" when the laying's end was not seen.
# Needs -v W=SCREEN_WIDTH.
/^#/ { next }
{ height = $5 - $3 }
!started && height <= 124 { started = 1; t0 = $1; leftward = ($4 == W) }
started && !ended && height > 124 { ended = 1; t1 = $1 }
started && !ended {
  n++
  x = leftward ? $2 : $4
  if (x > 0 && x < W) { if (!seen) { seen = 1; e0 = $1; x0 = x } e1 = $1; x1 = x }
}
END {
  if (!ended) { print "- - - -"; exit }
  printf "%.1f %.1f %d %.0f\n", t0, t1, n, (e1 > e0) ? (x1 > x0 ? x1 - x0 : x0 - x1) * 1000 / (e1 - e0) : 0
}
