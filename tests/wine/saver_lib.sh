# Shared by the saver's Wine tests (sourced after lib.sh).
SETTINGS='HKCU\Software\Nordquell\Kestrano\Vexa2001'
CAPTION='Kestrano VEXA 2001'

# set_timing PAUSE_DARKNESS SPEED_TRAIN_MOVE: the two settings the tests vary.
set_timing() {
  drv reg-write "$SETTINGS\\Timing" "Pause Darkness" REG_DWORD "$1" >/dev/null
  drv reg-write "$SETTINGS\\Timing" "Speed TrainMove" REG_DWORD "$2" >/dev/null
}

# start_saver [ENV=VALUE...]: starts "/s" in the background with the given
# environment; sets PID and WIN (its window, empty when none came up).
start_saver() {
  env "$@" wine "$SAVER" /s >/dev/null 2>&1 </dev/null &
  PID=$!
  WIN=$(drv find-window --caption "$CAPTION" --visible --timeout 60000) || WIN=""
}

# The window count with the saver's caption.
saver_windows() { drv list-windows --caption "$CAPTION" --visible | grep -c . || true; }

# Ends a saver that a failed check left running.
end_saver() {
  if kill -0 "$1" 2>/dev/null; then
    drv key ESC >/dev/null || true
    wait_exit "$1" 5 >/dev/null
    [ "$EXIT_CODE" != running ] || kill "$1" 2>/dev/null || true
  fi
}

# Windows and Unix forms of a path. Through a file, never a pipe or the
# test's own output: the first Wine program after an idle spell starts
# Wine's service processes, which keep whatever output they inherit open.
winpath() { wine_path -w "$1"; }
unixpath() { wine_path -u "$1"; }
wine_path() {
  local out
  out=$(mktemp "${TMPDIR:-/tmp}/kvpath.XXXXXX")
  winepath "$1" "$2" >"$out" 2>/dev/null </dev/null || true
  tr -d '\r\n' <"$out"
  rm -f "$out"
}

# own_screen STATE SERVER ARGS...: a display and a Wine prefix of the
# test's own, for screens the fixture's Xvfb cannot make. Starts SERVER with
# ARGS (it picks a free display number itself) and boots STATE/prefix on it
# when new; exports DISPLAY and WINEPREFIX. End both with end_own_screen
# (call it from the test's at_exit clean-up).
OWN_SERVER_PID=""
OWN_STATE=""
own_screen() {
  local state=$1 display=""; shift
  OWN_STATE=$state
  rm -f "$state/display"
  "$@" -displayfd 3 3>"$state/display" >/dev/null 2>&1 </dev/null &
  OWN_SERVER_PID=$!
  for _ in $(seq 1 300); do
    display=$(head -n 1 "$state/display" 2>/dev/null || true)
    [ -n "$display" ] && break
    kill -0 "$OWN_SERVER_PID" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$display" ] || { echo "$1 did not start" >&2; return 1; }
  export DISPLAY=:$display WINEPREFIX=$state/prefix
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >"$state/wineboot.log" 2>&1 </dev/null
    wineserver -w >/dev/null 2>&1 </dev/null
  fi
}
end_own_screen() {
  [ -n "$OWN_STATE" ] && WINEPREFIX=$OWN_STATE/prefix wineserver -k >/dev/null 2>&1 </dev/null
  [ -n "$OWN_SERVER_PID" ] && kill "$OWN_SERVER_PID" 2>/dev/null
  return 0
}
