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

# Whether a track line lies across the whole screen (a row of grey 255);
# leaves its rows in TRACK_ROWS ("none" while there is none).
track_laid() {
  TRACK_ROWS=$(drv full-rows 0xFFFFFF) && [ -n "$TRACK_ROWS" ] || TRACK_ROWS=none
  [ "$TRACK_ROWS" != none ]
}

# pixel_is X Y 0xRRGGBB: whether the screen pixel has that colour.
pixel_is() { [ "$(drv pixel "$1" "$2")" = "$3" ]; }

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

# own_screen NAME xvfb WIDTHxHEIGHT | own_screen NAME xorg CONFIG: a display
# and a Wine prefix of the test's own, for screens the fixture's Xvfb cannot
# make (several monitors, a size that changes, a large one): Xvfb, or Xorg
# with the dummy video driver (tests/wine/rig.sh). STATE is
# $KV_BUILD/wine-NAME; its prefix is kept between runs. Exports DISPLAY and
# the Wine environment; both end with the test, whatever happens.
. "$KV_SOURCE/tests/wine/rig.sh"
own_screen() {
  STATE=$KV_BUILD/wine-$1
  if [ "$2" = xorg ] && ! command -v Xorg >/dev/null; then
    check "Xorg with the dummy driver is installed (scripts/install-deps.sh)" "missing" "present"
    finish
  fi
  at_exit end_own_screen
  rig_start "$KV_BUILD" "$STATE" "$2" "$3"
}
end_own_screen() { rig_stop "$STATE"; }

# colour_count SHOT RRGGBB: how many pixels of the screenshot have the colour.
colour_count() {
  convert "$1" -format %c histogram:info:- 2>/dev/null |
    awk -v c="$(tr 'a-f' 'A-F' <<<"${2#\#}")" 'index(toupper($0), "#" c) { s += $1 } END { print s + 0 }'
}
