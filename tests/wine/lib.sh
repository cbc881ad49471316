# Sourced by every tests/wine/test_*.sh. Needs KV_BUILD and KV_SOURCE (set by
# CTest) and the running fixture (fixture.sh start).
set -euo pipefail
: "${KV_BUILD:?}" "${KV_SOURCE:?}"
# shellcheck disable=SC1091
. "$KV_BUILD/wine-env.sh"

BIN=$KV_BUILD/bin
SAVER="$BIN/Kestrano Vexa.scr"
DRIVER=$BIN/kvdriver.exe
SYSDIR=$WINEPREFIX/drive_c/windows/system32
FAILURES=0

# Runs the test driver; its output is what the command answers.
drv() { wine "$DRIVER" "$@" 2>/dev/null | tr -d '\r'; }

# Runs a program in the given locale (de or en), in the background; sets PID.
start_in_locale() {
  local lang=$1; shift
  case $lang in
    de) LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 wine "$@" >/dev/null 2>&1 & ;;
    en) LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 wine "$@" >/dev/null 2>&1 & ;;
    *) echo "unknown language $lang" >&2; return 2 ;;
  esac
  PID=$!
}

# Waits up to $2 seconds for process $1 to end; echoes its exit code, or
# "running" when it did not end.
wait_exit() {
  local pid=$1 limit=$2 i
  for i in $(seq 1 $((limit * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" 2>/dev/null && echo 0 || echo $?
      return
    fi
    sleep 0.1
  done
  echo running
}

check() {  # check "what" actual expected
  if [ "$2" == "$3" ]; then
    echo "ok: $1"
  else
    echo "FAIL: $1: got '$2', expected '$3'"
    FAILURES=$((FAILURES + 1))
  fi
}

screenshot() { import -window root "$1"; }

finish() {
  if [ "$FAILURES" -ne 0 ]; then
    echo "$FAILURES check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}
