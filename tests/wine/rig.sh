# A display and a Wine prefix on it, as every Wine run here needs one: the
# test fixture's (fixture.sh), the tests' own screens (saver_lib.sh's
# own_screen) and the measuring scripts' (tools/wine-figures). Sourced; it
# only defines functions.
#
#   rig_start BUILD STATE xvfb WIDTHxHEIGHT [LANG...]
#   rig_start BUILD STATE xorg CONFIG [LANG...]
#
# starts the X server (Xvfb, or Xorg with the dummy video driver and the
# given configuration) and exports DISPLAY and the Wine environment with
# STATE/prefix, booting that prefix when it is new; a prefix that exists is
# used again. Sets RIG_SERVER_PID and writes it to STATE/server.pid; logs go
# to STATE. The LANG arguments (de_DE.UTF-8, ...) name the user languages
# the programs will run in, default the caller's own. rig_stop STATE ends
# the prefix's processes and the server.

# The environment every Wine program here runs in.
wine_environment() {
  export WINEPREFIX=$1 WINEDEBUG=-all WINEARCH=win64
  # No Mono or Gecko installer dialogs while booting the prefix.
  export WINEDLLOVERRIDES="mscoree,mshtml="
}

rig_start() {
  local build=$1 state=$2 kind=$3 arg=$4 display="" lang
  shift 4
  mkdir -p "$state"
  rm -f "$state/display"
  # The server picks a free display number itself and writes it once it
  # accepts connections, so that rigs side by side never collide. Its output
  # goes away from the caller's: CTest waits until every holder of a test's
  # output has gone.
  case $kind in
    xvfb) Xvfb -displayfd 3 -screen 0 "${arg}x24" -nolisten tcp 3>"$state/display" >"$state/server.log" 2>&1 </dev/null & ;;
    xorg) Xorg -displayfd 3 -config "$arg" -noreset -nolisten tcp -logfile "$state/server.log" \
            3>"$state/display" >/dev/null 2>&1 </dev/null & ;;
    *) echo "rig_start: unknown kind of server '$kind'" >&2; return 2 ;;
  esac
  RIG_SERVER_PID=$!
  echo "$RIG_SERVER_PID" >"$state/server.pid"
  for _ in $(seq 1 300); do
    display=$(head -n 1 "$state/display" 2>/dev/null || true)
    [ -n "$display" ] && break
    kill -0 "$RIG_SERVER_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$display" ]; then
    echo "the $kind server did not start: $(tail -n 5 "$state/server.log" 2>/dev/null)" >&2
    return 1
  fi
  export DISPLAY=:$display
  wine_environment "$state/prefix"
  # Everything that may stay behind (wineserver, Wine's service processes)
  # gets its output away from the caller's too.
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >"$state/wineboot.log" 2>&1 </dev/null
    wineserver -w >/dev/null 2>&1 </dev/null
  fi
  if [ "$kind" = xorg ]; then
    # Wine 8 lists the dummy driver's monitors only with XVidMode off, and
    # lists them when its desktop process starts (on a new prefix, while it
    # was booted): the prefix's processes start again with the setting.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXVidMode /t REG_SZ /d N /f >/dev/null 2>&1 </dev/null
    wineserver -k >/dev/null 2>&1 </dev/null || true
    wineserver -w >/dev/null 2>&1 </dev/null || true
  fi
  # One persistent wineserver for the rest of the run: every program then
  # starts quickly.
  wineserver -p >"$state/wineserver.log" 2>&1 </dev/null || true
  # The first window a prefix shows costs Wine its one-time work: the
  # desktop process, the X11 driver's set-up, the font cache, the settings of
  # each user language. Measured, that first start takes 2 to 7 seconds on
  # an idle machine and far longer on a busy one, while every later start
  # takes well under one: do it here, so that no measured or awaited window
  # has to wait for it.
  [ $# -gt 0 ] || set -- ""
  for lang in "$@"; do
    if [ -n "$lang" ]; then
      LC_ALL=$lang LANG=$lang wine "$build/bin/kvdriver.exe" dlg-host 1 KvWarmUp >/dev/null 2>&1 </dev/null || true
    else
      wine "$build/bin/kvdriver.exe" dlg-host 1 KvWarmUp >/dev/null 2>&1 </dev/null || true
    fi
  done
}

rig_stop() {
  local state=$1
  if [ -d "$state/prefix" ]; then WINEPREFIX=$state/prefix wineserver -k >/dev/null 2>&1 </dev/null || true; fi
  if [ -f "$state/server.pid" ]; then
    kill "$(cat "$state/server.pid")" 2>/dev/null || true
    rm -f "$state/server.pid"
  fi
  return 0
}

# wine_answer PROGRAM ARGS...: runs a Windows program and prints its output
# without carriage returns; returns its exit code. Through a file, never a
# pipe: the first Wine program after an idle spell starts Wine's service
# processes, which keep whatever output they inherit open, so a reader of a
# pipe would wait forever.
wine_answer() {
  local out rc=0
  out=$(mktemp "${TMPDIR:-/tmp}/kvwine.XXXXXX")
  wine "$@" >"$out" 2>/dev/null </dev/null || rc=$?
  tr -d '\r' <"$out"
  rm -f "$out"
  return $rc
}
