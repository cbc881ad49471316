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
  WIN=$(drv find-window --caption "$CAPTION" --visible --timeout 10000) || WIN=""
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
