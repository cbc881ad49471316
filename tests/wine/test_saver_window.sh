#!/usr/bin/env bash
# The saver window as Windows' own default screen-saver procedure behaves:
# it ends when another window takes the activation, and a storm of
# WM_MOUSEMOVE messages to the point where the mouse already is does not end
# it (only a real move counts). The password dialog and a second copy of the
# saver taking the activation are in the password and saver tests.
. "$KV_SOURCE/tests/wine/lib.sh"
. "$KV_SOURCE/tests/wine/saver_lib.sh"

drv reg-delete-key "$SETTINGS" >/dev/null || true
set_timing 0 4

# --- Another window takes the activation: the show ends.
start_saver
check "window comes up" "$([ -n "$WIN" ] && echo yes)" "yes"
check "the saver has the activation" "$(drv foreground)" "$WIN"
start_host 200 100 "Benachrichtigung" --x 100 --y 100
wait_exit "$PID" 10 >/dev/null
check "another window activated: the show ends" "$EXIT_CODE" "0"
check "flag back to 0" "$(drv saver-running)" "0"
drv post "$HOST" WM_CLOSE >/dev/null || true
wait_exit "$HOST_PID" 10 >/dev/null

# --- A storm of WM_MOUSEMOVE to one point: the show goes on; five real
# moves within a second still end it.
start_saver
point=$(drv cursor | cut -d' ' -f1,2)
cx=${point% *}
cy=${point#* }
drv post "$WIN" WM_MOUSEMOVE 0 $(((cy << 16) | cx)) --repeat 200 >/dev/null
# Nothing can show that the saver has read all 200; five would end a saver
# that counted them, within milliseconds.
if drv wait-gone "$WIN" --timeout 3000 >/dev/null; then gone=yes; else gone=no; fi
check "200 moves to the same point do not end it" "$gone" "no"
drv mouse-moves 100 100 100 100 100 >/dev/null
wait_exit "$PID" 10 >/dev/null
check "five real moves end it" "$EXIT_CODE" "0"

drv reg-delete-key "$SETTINGS" >/dev/null || true
finish
