#!/usr/bin/env bash
# The saver window's frame wait and single-instance guard on their own
# (saver_probe links the saver's sources), and the guard's message as any
# other program could send it.
. "$KV_SOURCE/tests/wine/lib.sh"
. "$KV_SOURCE/tests/wine/saver_lib.sh"

PROBE=$BIN/saver_probe.exe
probe() {
  local out=$KV_BUILD/probe-$1.txt
  wine "$PROBE" "$@" >"$out" 2>/dev/null </dev/null || true
  tr -d '\r' <"$out"
}

# Under Wine the frames wait by the timeout; a later Windows by the
# high-resolution timer: both end by the time, never early, and at once for
# a message.
waits=$(cat <<'EOT'
by-time 1
not-before-due 1
again-not-before-due 1
zero-at-once 1
negative-at-once 1
message-ends-wait 1
after-message-own-time 1
forever-ends-on-message 1
EOT
)
check "frame wait: by each method, when due, never early, at once for a message" "$(probe frame-timer)" \
  "method timeout
$waits
method high-resolution-timer
$waits"

expected=$(cat <<'EOT'
no-name-raises 1
no-owner-raises 1
message-is-registered-name 1
utility-top-level 1
utility-hidden 1
EOT
)
check "single-instance guard: refusals, message, utility window" "$(probe single-owner)" "$expected"

# Two guarded copies: the newer one ends, the older one runs on.
wine "$PROBE" single-run 8000 >"$KV_BUILD/probe-a.txt" 2>/dev/null </dev/null &
a=$!
# The older copy's guard is up once it prints its stamp.
wait_until 30 grep -q stamp "$KV_BUILD/probe-a.txt" 2>/dev/null || true
wine "$PROBE" single-run 8000 >"$KV_BUILD/probe-b.txt" 2>/dev/null </dev/null &
b=$!
wait_exit "$b" 6 >/dev/null
check "newer copy ends by itself" "$EXIT_CODE" "0"
check "newer copy was ended by the guard" "$(tr -d '\r' <"$KV_BUILD/probe-b.txt" | grep ended)" "ended by-guard"
wait_exit "$a" 15 >/dev/null
check "older copy ran its full time" "$(tr -d '\r' <"$KV_BUILD/probe-a.txt" | grep ended)" "ended by-time"

# A message with the guard's own stamp is its own broadcast: ignored.
wine "$PROBE" single-run 3000 >"$KV_BUILD/probe-c.txt" 2>/dev/null </dev/null &
c=$!
wait_until 5 grep -q stamp "$KV_BUILD/probe-c.txt" 2>/dev/null || true
stamp=$(tr -d '\r' <"$KV_BUILD/probe-c.txt" | sed -n 's/^stamp //p')
drv post broadcast reg:SCREENSAVER-it_SingleInstMsg 1 "$stamp" >/dev/null
wait_exit "$c" 10 >/dev/null
check "own stamp is ignored" "$(tr -d '\r' <"$KV_BUILD/probe-c.txt" | grep ended)" "ended by-time"

# Any program that posts "a copy is already running" with a foreign stamp
# ends the saver.
set_timing 30 4
start_saver
drv post broadcast reg:SCREENSAVER-it_SingleInstMsg 1 12345 >/dev/null
wait_exit "$PID" 5 >/dev/null
check "foreign 'already running' ends the saver" "$EXIT_CODE" "0"
# The answer says another saver runs: the screen-saver flag is left to it.
check "the flag is left set for the other saver" "$(drv saver-running)" "1"
start_saver
drv key SPACE >/dev/null
wait_exit "$PID" 5 >/dev/null
check "a saver that ends on a key clears it" "$(drv saver-running)" "0"
drv reg-delete-key "$SETTINGS" >/dev/null || true
finish
