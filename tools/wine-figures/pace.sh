#!/usr/bin/env bash
# pace.sh BUILD_DIR [RUNS]
# The show's pace as it reaches the screen under Wine, for the notes (not a
# test): on a 1024x768 Xvfb of its own, the native screen sampler grabs the
# screen every 2 ms while the saver lays the tracks at the default speed (a
# step every 3 ms). On Windows, laying the line across 1024 pixels takes
# 1280 steps, 3840 ms; the screen should change about once a display frame.
# Prints, per run, how long the laying took against 3840 ms and how many
# times a second the screen changed meanwhile. Needs the native preset's
# screen-sampler (build/native/bin) beside BUILD_DIR's parent.
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
sampler=${KV_SCREEN_SAMPLER:-$here/../../build/native/bin/screen-sampler}
state=$build/wine-figures/pace
mkdir -p "$state"
driver=$build/bin/kvdriver.exe
settings='HKCU\Software\Nordquell\Kestrano\Vexa2001'
. "$here/../../tests/wine/rig.sh"

saver_pid=""
cleanup() {
  set +e
  [ -n "$saver_pid" ] && kill "$saver_pid" 2>/dev/null
  rig_stop "$state"
  wait 2>/dev/null
}
trap cleanup EXIT
drv() { wine_answer "$driver" "$@"; }

rig_start "$build" "$state" xvfb 1024x768
read -r width _ <<<"$(drv screen-size)"

for run in $(seq 1 "$runs"); do
  drv reg-delete-key "$settings" >/dev/null || true
  # Two seconds of darkness: the sampler is watching before the first step.
  drv reg-write "$settings\\Timing" "Pause Darkness" REG_DWORD 2 >/dev/null
  drv reg-write "$settings\\Timing" "Speed TrainMove" REG_DWORD 4 >/dev/null
  wine "$build/bin/Kestrano Vexa.scr" /s >/dev/null 2>&1 </dev/null &
  saver_pid=$!
  drv find-window --caption 'Kestrano VEXA 2001' --visible --timeout 20000 >/dev/null
  "$sampler" --seconds 9 --interval-ms 2 --out "$state/samples.txt" || true
  drv key ESC >/dev/null || true
  wait "$saver_pid" 2>/dev/null || true
  saver_pid=""
  read -r first end updates edge <<<"$(awk -v W="$width" -f "$here/laying.awk" "$state/samples.txt")"
  if [ "$end" = - ]; then
    echo "run $run: the laying's end was not seen"
    continue
  fi
  awk -v a="$first" -v b="$end" -v n="$updates" -v e="$edge" -v r="$run" 'BEGIN {
    t = b - a
    printf "run %d: laying took %.0f ms (%+.1f %% against 3840 ms), %.1f screen changes a second, leading end at %d px/s\n",
      r, t, (t - 3840) * 100 / 3840, n * 1000 / t, e }'
done
