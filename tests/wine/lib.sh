# Sourced by every tests/wine/test_*.sh. Needs KV_BUILD, KV_SOURCE and
# KV_WINE_GROUP (set by CTest) and the group's running fixture
# (fixture.sh start BUILD_DIR GROUP).
set -euo pipefail
: "${KV_BUILD:?}" "${KV_SOURCE:?}" "${KV_WINE_GROUP:?}"
# shellcheck disable=SC1090
. "$KV_BUILD/wine-env-$KV_WINE_GROUP.sh"

# Whatever a test starts in the background (every `wine ... &`, also inside
# the helpers below) is a job of the test's shell. When the test ends, passed
# or failed, its own clean-up steps run first (at_exit), then every job still
# running is ended, politely and then by force, so that no window of this
# test stays on the display that the next test looks at.
KV_EXIT_HOOKS=()
at_exit() { KV_EXIT_HOOKS+=("$1"); }
kv_on_exit() {
  local rc=$? hook pid left i
  set +e
  # A test that stops without a failed check was stopped by a command that
  # failed where none may: say which, so a rare one can be traced.
  if [ "$rc" -ne 0 ] && [ "${FAILURES:-0}" -eq 0 ] && [ -n "$KV_FAILED_COMMAND" ]; then
    echo "stopped by a failing command: $KV_FAILED_COMMAND"
  fi
  for hook in "${KV_EXIT_HOOKS[@]}"; do "$hook"; done
  left=$(jobs -pr)
  if [ -n "$left" ]; then
    echo "ending what the test left running: $(echo $left)"
    # shellcheck disable=SC2086
    kill $left 2>/dev/null
    for i in $(seq 1 50); do
      # shellcheck disable=SC2086
      kill -0 $left 2>/dev/null || break
      sleep 0.1
    done
    # shellcheck disable=SC2086
    kill -KILL $left 2>/dev/null
  fi
  wait 2>/dev/null
  exit "$rc"
}
trap kv_on_exit EXIT
KV_FAILED_COMMAND=""
set -E
trap 'KV_FAILED_COMMAND="line $LINENO: $BASH_COMMAND (exit $?)"' ERR

BIN=$KV_BUILD/bin
SAVER="$BIN/Kestrano Vexa.scr"
DRIVER=$BIN/kvdriver.exe
SYSDIR=$WINEPREFIX/drive_c/windows/system32
FAILURES=0

# Runs the test driver; prints its answer and returns its exit code
# (0 worked, 1 did not, 2 bad usage), so use it as `if drv ...` or
# `out=$(drv ...) || ...` under set -e.
#
# Never pipe a wine program's stdout straight into another command: the
# first program after an idle spell makes Wine start its desktop process,
# which inherits that stdout and keeps the pipe open, so the reader waits
# forever. The driver's answer goes through a file instead.
drv() {
  local out err rc=0
  out=$(mktemp "${TMPDIR:-/tmp}/kvdrv.XXXXXX")
  err=$(mktemp "${TMPDIR:-/tmp}/kvdrv.XXXXXX")
  wine "$DRIVER" "$@" >"$out" 2>"$err" </dev/null || rc=$?
  tr -d '\r' <"$out"
  # 1 and 2 are the driver's own answers; anything else means the driver did
  # not run or did not finish, and what Wine said about it is worth keeping.
  if [ $rc -gt 2 ]; then
    echo "kvdriver $1: ended with $rc: $(head -c 500 "$err" | tr '\r\n' '  ')" >&2
  fi
  rm -f "$out" "$err"
  return $rc
}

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
# "running" when it did not end, and leaves the same in EXIT_CODE. Call it in
# the test's own shell (`wait_exit "$PID" 10 >/dev/null; check ... "$EXIT_CODE"`):
# inside $(...) the process is not a child of the subshell and its exit code
# may be lost.
wait_exit() {
  local pid=$1 limit=$2 i
  EXIT_CODE=running
  for i in $(seq 1 $((limit * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      if wait "$pid" 2>/dev/null; then EXIT_CODE=0; else EXIT_CODE=$?; fi
      break
    fi
    sleep 0.1
  done
  echo "$EXIT_CODE"
}

# Starts the driver's host window (host-window W H [CAPTION] [options]) in
# the background; sets HOST (its handle), HOST_PID and HOST_OUT (the file
# with its output: the handle, then what --log-input reports). End it with
# `drv post "$HOST" WM_CLOSE` or its --destroy-* options, then
# `wait_exit "$HOST_PID" 10`.
start_host() {
  HOST_OUT=$(mktemp "${TMPDIR:-/tmp}/kvhost.XXXXXX")
  wine "$DRIVER" host-window "$@" >"$HOST_OUT" 2>/dev/null </dev/null &
  HOST_PID=$!
  HOST=""
  for _ in $(seq 1 100); do
    if [ "$(wc -l <"$HOST_OUT")" -ge 1 ]; then
      HOST=$(head -n 1 "$HOST_OUT" | tr -d '\r\n')
      break
    fi
    sleep 0.1
  done
  [ -n "$HOST" ] || { echo "host window did not start" >&2; return 1; }
}

# Polls until the command given succeeds, at most $1 seconds (decimals
# allowed), every 0.1 s; returns 0 as soon as it does, 1 when it never did.
# Use it where a test would otherwise sleep and then look once:
#   wait_until 10 grep -q holding "$OUT" || echo "not held"
wait_until() {
  local limit=$1 deadline
  shift
  deadline=$(awk -v s="$limit" 'BEGIN { printf "%d", s * 10 }')
  while :; do
    "$@" && return 0
    [ "$deadline" -gt 0 ] || return 1
    deadline=$((deadline - 1))
    sleep 0.1
  done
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

# The shell's "install" verb hands the new saver over; under Wine that starts
# the saver's settings dialog, which takes the foreground. Close it so that the
# setup window is active again: the end button must have the focus then. A
# dialog that does not come, or does not go, is a failed check: left open, it
# would stand in the way of whatever comes next.
close_shell_install_window() {
  local dialog="" deadline=$((SECONDS + 20))
  while [ $SECONDS -lt $deadline ]; do
    dialog=$(drv list-windows | awk -F'\t' '$3 == 1 && $4 == "#32770" && $5 ~ /Kestrano VEXA/ { print $1; exit }')
    [ -n "$dialog" ] && break
    sleep 0.2
  done
  check "the install verb opened the saver's settings dialog" "$([ -n "$dialog" ] && echo yes)" "yes"
  [ -n "$dialog" ] || return 0
  drv post "$dialog" WM_CLOSE >/dev/null || true
  check "the saver's settings dialog closed" "$(drv wait-gone "$dialog" --timeout 10000 >/dev/null && echo yes)" "yes"
  sleep 0.5
}

# One value of a registry key, or "<none>".
# (Wine's output goes through a file: a pipe may be held open by Wine's
# background processes.)
reg_value() {
  local out err v try
  out=$(mktemp "${TMPDIR:-/tmp}/kvreg.XXXXXX")
  err=$out.err
  # reg says so when the key or value is not there; a run that fails without
  # saying (seen once on a loaded machine) is asked again.
  for try in 1 2 3; do
    wine reg query "$1" /v "$2" >"$out" 2>"$err" </dev/null && break
    grep -qi "unable to find" "$out" "$err" && break
  done
  v=$(tr -d '\r' <"$out" | sed -n "s/^ *$2 *REG_SZ *//p")
  rm -f "$out" "$err"
  echo "${v:-<none>}"
}
reg_key_exists() { wine reg query "$1" >/dev/null 2>&1 </dev/null && echo yes || echo no; }

# Runs an uninstall entry's UninstallString as the list of installed programs
# starts it (in English), says yes to its question and closes the message
# that follows; leaves that message's text in UNINSTALL_SAID (empty when
# it did not come).
uninstall_by_entry() {  # uninstall_by_entry KEY MESSAGE-CAPTION
  UNINSTALL_SAID=""
  LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 drv setup-run "$(reg_value "$1" UninstallString)" >/dev/null
  drv setup-dialog-answer Confirmation yes 20 >/dev/null || echo "no question"
  UNINSTALL_SAID=$(drv setup-dialog-answer "$2" ok 20) || true
}
