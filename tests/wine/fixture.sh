#!/usr/bin/env bash
# fixture.sh start|stop BUILD_DIR GROUP
# One private X display and one private Wine prefix for a group of tests,
# for a whole test run; each group has its own, so that groups run side by
# side. start writes BUILD_DIR/wine-env-GROUP.sh, which the group's tests
# source (lib.sh, through KV_WINE_GROUP).
set -euo pipefail
action=$1
build=$(cd "$2" && pwd)
group=$3
state=$build/wine-fixture-$group
env_file=$build/wine-env-$group.sh

stop() {
  if [ -f "$env_file" ]; then
    # shellcheck disable=SC1090
    . "$env_file"
    WINEPREFIX=$WINEPREFIX wineserver -k >/dev/null 2>&1 </dev/null || true
  fi
  if [ -f "$state/xvfb.pid" ]; then
    kill "$(cat "$state/xvfb.pid")" 2>/dev/null || true
    rm -f "$state/xvfb.pid"
  fi
  rm -f "$env_file"
}

case $action in
  start)
    stop
    mkdir -p "$state"
    # The server picks a free display number itself and writes it once it
    # accepts connections.
    rm -f "$state/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$state/display" >"$state/xvfb.log" 2>&1 </dev/null &
    echo $! >"$state/xvfb.pid"
    display=""
    for _ in $(seq 1 300); do
      display=$(head -n 1 "$state/display" 2>/dev/null || true)
      [ -n "$display" ] && break
      kill -0 "$(cat "$state/xvfb.pid")" 2>/dev/null || break
      sleep 0.1
    done
    if [ -z "$display" ]; then
      echo "Xvfb did not start: $(cat "$state/xvfb.log")" >&2
      exit 1
    fi
    display=:$display
    prefix=$state/prefix
    rm -rf "$prefix"
    export DISPLAY=$display WINEPREFIX=$prefix WINEDEBUG=-all WINEARCH=win64
    # No Mono or Gecko installer dialogs while booting the prefix.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    # Everything that may stay behind (wineserver, Wine's service processes)
    # gets its output away from our stdout: CTest waits until every holder
    # of the test's output pipe has gone.
    wineboot -i >"$state/wineboot.log" 2>&1 </dev/null
    wineserver -w >/dev/null 2>&1 </dev/null
    # One persistent wineserver for the rest of the run: every program then
    # starts quickly.
    wineserver -p >"$state/wineserver.log" 2>&1 </dev/null
    # The first window a fresh prefix shows costs Wine its one-time work:
    # the desktop process, the X11 driver's set-up, the font cache, the
    # settings of each user language. Measured, that first start takes 2 to 7
    # seconds on an idle machine and far longer on a busy one, while every
    # later start takes well under one. Do that work here, once per language
    # the tests use, so that no test's first window has to wait for it.
    for lang in de_DE.UTF-8 en_US.UTF-8; do
      LC_ALL=$lang LANG=$lang wine "$build/bin/kvdriver.exe" dlg-host 1 KvWarmUp >/dev/null 2>&1 </dev/null || true
    done
    cat >"$env_file" <<EOT
export DISPLAY=$display
export WINEPREFIX=$prefix
export WINEDEBUG=-all
export WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml="
EOT
    echo "wine fixture $group: display $display, prefix $prefix"
    ;;
  stop)
    stop
    echo "wine fixture $group stopped"
    ;;
  *)
    echo "usage: fixture.sh start|stop BUILD_DIR GROUP" >&2
    exit 2
    ;;
esac
