#!/usr/bin/env bash
# The Windows 9x password services: the saver's exit asks PASSWORD.CPL when
# the password is on (only outside the NT platform), and /a hands the change
# to MPR.DLL. Both libraries are our own stand-ins (tests/wine/helpers),
# placed in the prefix's system directory for this test and removed after.
. "$KV_SOURCE/tests/wine/lib.sh"
. "$KV_SOURCE/tests/wine/saver_lib.sh"

FAKES=$BIN/fakes
LOG=$KV_BUILD/fake-syslibs.log
ANSWER=$KV_BUILD/fake-answer
DESKTOP='HKCU\Control Panel\Desktop'
FAKE_ENV=(KV_FAKE_LOG="$(winpath "$LOG")" KV_FAKE_ANSWER="$(winpath "$ANSWER")")
MPR=$(find "$SYSDIR" -maxdepth 1 -iname mpr.dll | head -n 1)

restore() {
  wine reg delete 'HKCU\Software\Wine' /v Version /f >/dev/null 2>&1 || true
  drv reg-delete "$DESKTOP" ScreenSaveUsePassword >/dev/null || true
  rm -f "$SYSDIR/PASSWORD.CPL"
  [ -f "$KV_BUILD/mpr.dll.orig" ] && cp "$KV_BUILD/mpr.dll.orig" "$MPR"
  drv reg-delete-key "$SETTINGS" >/dev/null || true
}
at_exit restore
restore

drv reg-delete-key "$SETTINGS" >/dev/null || true
set_timing 30 4  # the show stays in its first dark pause
cp "$FAKES/PASSWORD.CPL" "$SYSDIR/PASSWORD.CPL"
drv reg-write "$DESKTOP" ScreenSaveUsePassword REG_DWORD 1 >/dev/null

# How often the password was asked for; wait_asked N waits for the Nth time.
asked() { tr -d '\r' <"$LOG" 2>/dev/null | grep -c Verify || true; }
asked_at_least() { [ "$(asked)" -ge "$1" ]; }
wait_asked() { wait_until 10 asked_at_least "$1" || true; }

# --- NT platform: no password, whatever the setting says.
rm -f "$LOG"
start_saver "${FAKE_ENV[@]}"
drv key SPACE >/dev/null
wait_exit "$PID" 5 >/dev/null
check "NT: a key ends the saver" "$EXIT_CODE" "0"
check "NT: the password library is not asked" "$(cat "$LOG" 2>/dev/null)" ""

# --- Windows 98.
wine reg add 'HKCU\Software\Wine' /v Version /d win98 /f >/dev/null 2>&1

# Wrong password: the show goes on, the cursor is hidden again.
rm -f "$LOG"
echo 0 >"$ANSWER"
start_saver "${FAKE_ENV[@]}"
drv key SPACE >/dev/null
wait_asked 1
wait_exit "$PID" 1 >/dev/null
check "98, wrong password: still running" "$EXIT_CODE" "running"
check "98, wrong password: asked once, cursor shown meanwhile, for the saver window" \
  "$(tr -d '\r' <"$LOG" | grep Verify)" "VerifyScreenSavePwd $WIN cursor 1 answer 0"
# The saver hides the cursor again once the check has returned: poll for it.
cursor_hidden() { cursor_shown=$(drv cursor | cut -d' ' -f3) && [ "$cursor_shown" = 0 ]; }
cursor_shown=""
wait_until 5 cursor_hidden || true
check "98, wrong password: cursor hidden again" "$cursor_shown" "0"
check "98, wrong password: window still up" "$(drv find-window --caption "$CAPTION" --visible)" "$WIN"

# A burst of mouse moves starts the check too, and so does a click; after a
# wrong password the mouse allowance is whole again (four moves a second
# after the click start no check of their own).
drv mouse-moves 0 20 20 20 20 >/dev/null
wait_asked 2
wait_exit "$PID" 1 >/dev/null
check "98, a mouse burst asks for the password" "$EXIT_CODE $(asked)" "running 2"
drv click 300 300 >/dev/null
wait_asked 3
# The button's release after the check is one more move of the allowance,
# which comes back whole a second after the last one: two seconds leave that
# second's timer room on a loaded machine.
wait_exit "$PID" 2 >/dev/null
check "98, a click asks for the password, once" "$EXIT_CODE $(asked)" "running 3"
drv mouse-moves 0 50 50 50 >/dev/null
wait_exit "$PID" 1 >/dev/null
check "98, after a wrong password: four moves keep it running, unasked" "$EXIT_CODE $(asked)" "running 3"

# Right password: the window closes, flag and cursor restored.
echo 1 >"$ANSWER"
drv key SPACE >/dev/null
wait_exit "$PID" 5 >/dev/null
check "98, right password: exit code" "$EXIT_CODE" "0"
check "98, right password: asked four times in all" "$(asked)" "4"
check "98, right password: flag back to 0" "$(drv saver-running)" "0"
check "98, right password: cursor shown" "$(drv cursor | cut -d' ' -f3)" "1"

# A password library that is missing, or that lacks the entry, cannot check
# a password: a key ends the saver.
for library in missing no-entry; do
  rm -f "$LOG" "$SYSDIR/PASSWORD.CPL"
  [ "$library" = no-entry ] && cp "$FAKES/MPR-noentry.DLL" "$SYSDIR/PASSWORD.CPL"
  start_saver "${FAKE_ENV[@]}"
  drv key SPACE >/dev/null
  wait_exit "$PID" 5 >/dev/null
  check "98, password library $library: a key ends the saver" "$EXIT_CODE" "0"
  check "98, password library $library: loaded and not asked" "$(tr -d '\r' <"$LOG" 2>/dev/null | tr '\n' ' ')" \
    "$([ "$library" = no-entry ] && echo "loaded ")"
  end_saver "$PID"
done
cp "$FAKES/PASSWORD.CPL" "$SYSDIR/PASSWORD.CPL"

# Password switched off (0) or the value missing: the saver ends at once.
# (The key itself cannot go missing here: Wine keeps its own values in it
# and writes them back when the saver sets the screen-saver flag.)
for state in 0 missing; do
  if [ "$state" = missing ]; then
    drv reg-delete "$DESKTOP" ScreenSaveUsePassword >/dev/null || true
  else
    drv reg-write "$DESKTOP" ScreenSaveUsePassword REG_DWORD 0 >/dev/null
  fi
  rm -f "$LOG"
  start_saver "${FAKE_ENV[@]}"
  drv key SPACE >/dev/null
  wait_exit "$PID" 5 >/dev/null
  check "98, password value $state: ends at once" "$EXIT_CODE" "0"
  check "98, password value $state: library not asked" "$(cat "$LOG" 2>/dev/null | grep -c Verify || true)" "0"
done
wine reg delete 'HKCU\Software\Wine' /v Version /f >/dev/null 2>&1 || true

# run_a ARGS...: the saver with these arguments, watched by the driver, with
# the stand-ins' environment and Wine's MPR.DLL overridden by the file in the
# system directory; prints what run-watch says.
run_a() {
  (
    export KV_FAKE_LOG="${FAKE_ENV[0]#KV_FAKE_LOG=}" WINEDLLOVERRIDES="$WINEDLLOVERRIDES;mpr=n"
    drv run-watch --timeout 20000 "$(winpath "$SAVER")" "$@"
  )
}

# --- /a: the change goes to MPR.DLL's PwdChangePasswordA with the provider
# name, the owner window and two zeros. Wine has a built-in MPR.DLL; the
# override makes it load the file in the system directory.
cp "$MPR" "$KV_BUILD/mpr.dll.orig"
cp "$FAKES/MPR.DLL" "$MPR"
rm -f "$LOG"
out=$(run_a /a 1234)
check "/a 1234: ends with exit code 0" "$(grep '^exit' <<<"$out")" "exit 0"
check "/a 1234: the four arguments" "$(tr -d '\r' <"$LOG" | grep Pwd)" "PwdChangePasswordA SCRSAVE 1234 0 0"
rm -f "$LOG"
out=$(run_a /a:77)
check "/a:77: the owner window" "$(tr -d '\r' <"$LOG" | grep Pwd)" "PwdChangePasswordA SCRSAVE 77 0 0"

cp "$FAKES/MPR-noentry.DLL" "$MPR"
rm -f "$LOG"
out=$(run_a /a 1234)
check "/a without the entry: the library was loaded" "$(tr -d '\r' <"$LOG" | grep -c loaded)" "1"
check "/a without the entry: nothing else happens" "$(grep -E '^(exit|windows)' <<<"$out" | tr '\n' ' ')" "exit 0 windows 0 "
finish
