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
    await "$1" 5
    [ "$CODE" != running ] || kill "$1" 2>/dev/null || true
  fi
}

# await PID SECONDS: sets CODE to the exit code of the background process, or
# to "running" when it has not ended in time. Runs in the calling shell: a
# $(...) subshell cannot collect a background process's exit code.
await() {
  local pid=$1 limit=$2 i
  CODE=running
  for i in $(seq 1 $((limit * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      if wait "$pid" 2>/dev/null; then CODE=0; else CODE=$?; fi
      return 0
    fi
    sleep 0.1
  done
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
