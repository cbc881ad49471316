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

. "$(dirname "$0")/rig.sh"

stop() {
  rig_stop "$state"
  rm -f "$env_file"
}

case $action in
  start)
    stop
    # A new prefix for every run.
    rm -rf "$state/prefix"
    rig_start "$build" "$state" xvfb 1024x768 de_DE.UTF-8 en_US.UTF-8
    for variable in DISPLAY WINEPREFIX WINEDEBUG WINEARCH WINEDLLOVERRIDES; do
      printf 'export %s=%q\n' "$variable" "${!variable}"
    done >"$env_file"
    echo "wine fixture $group: display $DISPLAY, prefix $WINEPREFIX"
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
