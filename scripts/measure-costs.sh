#!/usr/bin/env bash
# The cost table for the notes (not a test): this tree's X11 program and
# Windows saver under Wine against another build of them, side by side in
# one run, at 1024x768, 1920x1080 and 3840x2160, default settings. Each pair
# runs at the same time on displays of its own; each figure is the median
# over whole trains (tools/cost-meter), and the ratio is new / old per pair.
#   scripts/measure-costs.sh OLD_SOURCE_TREE [SECONDS (120)] [ROUNDS (1)] [x11|wine|all]
# OLD_SOURCE_TREE holds build/native and build/win64 of the other version.
# Needs this tree's build/native (with the cost meter) and build/win64.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
old=$(cd "$1" && pwd)
seconds=${2:-120}
rounds=${3:-1}
which=${4:-all}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# figure FILE KEY: the number after KEY in a cost meter's output.
figure() { awk -v k="$2" '$1 == k { print $2; exit }' "$1"; }

row() {  # row PLATFORM SIZE OLD_FILE NEW_FILE
  local o n
  o=$(figure "$3" median-cpu-percent) n=$(figure "$4" median-cpu-percent)
  awk -v p="$1" -v s="$2" -v o="$o" -v n="$n" \
      -v ow="$(figure "$3" pause-wakeups-per-second)" -v nw="$(figure "$4" pause-wakeups-per-second)" \
      -v om="$(figure "$3" resident-peak-mb)" -v nm="$(figure "$4" resident-peak-mb)" \
      -v otr="$(awk '$1 == "median-cpu-percent" { print $4 }' "$3")" \
      -v ntr="$(awk '$1 == "median-cpu-percent" { print $4 }' "$4")" 'BEGIN {
    printf "| %s | %s | %s %% (%s trains) | %s %% (%s trains) | %s | %s / %s | %s / %s MB |\n",
           p, s, o, otr, n, ntr, (o > 0 && n != "-") ? sprintf("%.2f", n / o) : "-", ow, nw, om, nm }'
}

# side_by_side LABEL SIZE KIND OLD_COMMAND... -- NEW_COMMAND...: runs both
# at once, prints their row and keeps their output for the log.
side_by_side() {
  local label=$1 size=$2 kind=$3 a b
  shift 3
  local old_cmd=()
  while [ "$1" != -- ]; do old_cmd+=("$1"); shift; done
  shift
  "${old_cmd[@]}" >"$work/old" 2>&1 &
  a=$!
  "$@" >"$work/new" 2>&1 &
  b=$!
  wait $a && wait $b || { cat "$work/old" "$work/new" >&2; exit 1; }
  row "$label" "$size" "$work/old" "$work/new"
  cat "$work/old" >>"$work/log.$kind.$size.old"
  cat "$work/new" >>"$work/log.$kind.$size.new"
}

echo "| program | screen | old: CPU per whole train, median | new | new / old | pause wake-ups/s old / new | resident old / new |"
echo "|---|---|---|---|---|---|---|"
for round in $(seq 1 "$rounds"); do
  if [ "$which" = all ] || [ "$which" = x11 ]; then
    for size in 1024x768 1920x1080 3840x2160; do
      side_by_side "X11 (round $round)" "$size" x11 \
        env KV_HACK="$old/build/native/bin/kestrano-vexa" bash "$root/scripts/measure-hack.sh" "$size" "$seconds" -- \
        bash "$root/scripts/measure-hack.sh" "$size" "$seconds"
    done
  fi
  if [ "$which" = all ] || [ "$which" = wine ]; then
    for rig in 1024 1080 4k; do
      side_by_side "Wine (round $round)" "$rig" wine \
        env KV_FIGURES_SAVER="$old/build/win64/bin/Kestrano Vexa.scr" KV_FIGURES_STATE="$root/build/win64/wine-figures/old-$rig" \
        bash "$root/tools/wine-figures/measure.sh" "$root/build/win64" "$rig" "$seconds" -- \
        bash "$root/tools/wine-figures/measure.sh" "$root/build/win64" "$rig" "$seconds"
    done
  fi
done
# Every train of every run, for the note's reader.
if [ -n "${KV_COSTS_LOG:-}" ]; then
  for f in "$work"/log.*; do echo "== ${f##*/log.}"; cat "$f"; done >"$KV_COSTS_LOG"
fi
