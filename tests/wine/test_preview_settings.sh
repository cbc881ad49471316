#!/usr/bin/env bash
# The preview as Screen Saver Settings runs it (kvdriver settings-host): the
# saver's child window covers the preview area's client area exactly and a
# train drives through it, at 96 and at 144 dots per inch; closing that child
# (what the dialog does when another saver is picked) takes it away within a
# second and the saver ends, and ten such switches leave no saver behind;
# hiding or destroying the area ends it too. A 32767x32767 area costs the
# preview under 100 MB and it ends when the area goes. An area that grows
# is followed.
#
# The child's going is the saver's own reaction and must be quick; the
# process's end also includes Wine's teardown of a process, which takes far
# longer while other Wine tests and builds share the machine.
. "$KV_SOURCE/tests/wine/lib.sh"
. "$KV_SOURCE/tests/wine/saver_lib.sh"

DESKTOP='HKCU\Control Panel\Desktop'
restore_dpi() { drv reg-delete "$DESKTOP" LogPixels >/dev/null 2>&1 || true; }
at_exit restore_dpi
# Savers of this test's Wine prefix (other prefixes may run savers too).
saver_processes() {
  local pid n=0
  for pid in $(pgrep -f 'Kestrano Vexa\.scr' || true); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && n=$((n + 1))
  done
  echo "$n"
}

# host OUTFILE ARGS...: runs the host; its answer in OUTFILE.
host() {
  local out=$1; shift
  drv settings-host "$(winpath "$SAVER")" "$@" >"$out" || true
}
field() { sed -n "s/^run $2 .*$3 \([^ ]*\).*/\1/p" "$1" | head -n 1; }
within() { [ -n "$1" ] && [ "$1" != never ] && [ "$1" -le "$2" ] && echo yes || echo "no ($1 ms)"; }
PROCESS_END_MS=5000
# train OUTFILE RUN: yes when lit pixels came into the area and moved.
train() {
  local lit moving
  lit=$(field "$1" "$2" train-pixels) moving=$(field "$1" "$2" moving)
  [ "${lit:-0}" -gt 0 ] && [ "$moving" = yes ] && echo yes || echo "no (${lit:-no} lit pixels, moving ${moving:-?})"
}

OUT=$KV_BUILD/preview-settings.txt

# --- Ten switches, each ended by closing the saver's child.
host "$OUT" --runs 10
cat "$OUT"
for run in $(seq 1 10); do
  line=$(grep "^run $run client" "$OUT" || echo "run $run: no child")
  covered=$(sed -n 's/^run [0-9]* client \(.*\) child \(.*\) class.*/\1|\2/p' <<<"$line")
  check "run $run: the child covers the client area" "$([ -n "$covered" ] && [ "${covered%|*}" == "${covered#*|}" ] && echo yes || echo "$line")" "yes"
  check "run $run: the saver's own preview window" "$(sed -n 's/.* class \([^ ]*\) process \([^ ]*\)/\1 \2/p' <<<"$line")" "KestranoPreview saver"
  check "run $run: drawn over the whole area" "$(field "$OUT" "$run" area-colour-left)" "0"
  check "run $run: a train drives through the area" "$(train "$OUT" "$run")" "yes"
  check "run $run: child gone within a second" "$(within "$(field "$OUT" "$run" child-gone-ms)" 1000)" "yes"
  check "run $run: saver's process ended" "$(within "$(field "$OUT" "$run" process-gone-ms)" $PROCESS_END_MS)" "yes"
done
check "ten switches leave no saver running" "$(sed -n 's/^left-running //p' "$OUT")/$(saver_processes)" "0/0"

# --- Hiding or destroying the area ends it too.
# Destroying the area destroys the child with it: only the saver's end
# tells that it noticed.
host "$OUT" --end-by hide-area
check "hide-area: child gone within a second" "$(within "$(field "$OUT" 1 child-gone-ms)" 1000)" "yes"
check "hide-area: saver's process ended" "$(within "$(field "$OUT" 1 process-gone-ms)" $PROCESS_END_MS)" "yes"
host "$OUT" --end-by destroy-area
check "destroy-area: saver's process ended" "$(within "$(field "$OUT" 1 process-gone-ms)" $PROCESS_END_MS)" "yes"

# --- A 32767x32767 area.
host "$OUT" --width 32767 --height 32767 --margin 0 --show-ms 2000 --end-by destroy-area
cat "$OUT"
peak=$(field "$OUT" 1 peak-working-set-mb)
private=$(field "$OUT" 1 peak-private-mb)
check "32767x32767: a child covers it" "$(grep -c '^run 1 client 0 0 32767 32767 child 0 0 32767 32767' "$OUT")" "1"
check "32767x32767: under 100 MB (peak working set $peak MB, private $private MB)" \
  "$([ -n "$peak" ] && [ "$peak" -lt 100 ] && [ "$private" -lt 100 ] && echo yes)" "yes"
check "32767x32767: saver's process ended after the area went" "$(within "$(field "$OUT" 1 process-gone-ms)" $PROCESS_END_MS)" "yes"

# --- The host lays its controls out anew (a dialog moved to a monitor of
# another DPI): the area grows from 152x112 to 400x300; the saver's child
# follows it and the show, laid out anew, is drawn over all of it, a train
# in the part that grew.
host "$OUT" --grow-to 400x300
cat "$OUT"
grown=$(sed -n 's/^run 1 grown client \(.*\) child \(.*\)/\1|\2/p' "$OUT")
check "grown area: the child follows it" "$([ -n "$grown" ] && [ "${grown%|*}" == "${grown#*|}" ] && echo yes || echo "$grown")" "yes"
check "grown area: drawn over all of it" "$(field "$OUT" 1 grown-area-colour-left)" "0"
lit=$(field "$OUT" 1 grown-part-lit)
check "grown area: a train in the part that grew ($lit pixels)" "$([ "${lit:-0}" -gt 0 ] && echo yes)" "yes"
check "grown area: child gone within a second" "$(within "$(field "$OUT" 1 child-gone-ms)" 1000)" "yes"
check "grown area: saver's process ended" "$(within "$(field "$OUT" 1 process-gone-ms)" $PROCESS_END_MS)" "yes"

# --- 150 %: LogPixels 144 for the processes started from now on.
drv reg-write "$DESKTOP" LogPixels REG_DWORD 144 >/dev/null
# Run directly (not through drv) so that its lines can be read as they come.
rm -f "$OUT.raw"
wine "$DRIVER" settings-host "$(winpath "$SAVER")" --show-ms 2000 >"$OUT.raw" 2>/dev/null </dev/null &
shooter=$!
# The picture for the eye, once the host has seen the train (the show then
# runs two seconds more).
if wait_until 20 grep -q '^run 1 train-pixels' "$OUT.raw"; then
  dialog=$(tr -d '\r' <"$OUT.raw" | sed -n 's/^dialog //p')
  SHOT=$KV_BUILD/preview-settings-144.png
  if r=$(drv window-info "$dialog" | sed -n 's/^rect //p'); then
    read -r l t rr b <<<"$r"
    import -window root -crop "$((rr - l))x$((b - t))+$l+$t" +repage "$SHOT" || true
  fi
fi
wait "$shooter" || true
tr -d '\r' <"$OUT.raw" >"$OUT"
cat "$OUT"
line=$(grep "^run 1 client" "$OUT" || echo "no child")
covered=$(sed -n 's/^run 1 client \(.*\) child \(.*\) class.*/\1|\2/p' <<<"$line")
check "144 dpi: the host runs at 144 dpi" "$(sed -n 's/^dpi //p' "$OUT")" "144"
check "144 dpi: the child covers the client area" "$([ -n "$covered" ] && [ "${covered%|*}" == "${covered#*|}" ] && echo yes || echo "$line")" "yes"
check "144 dpi: drawn over the whole area" "$(field "$OUT" 1 area-colour-left)" "0"
check "144 dpi: a train drives through the area" "$(train "$OUT" 1)" "yes"
check "144 dpi: child gone within a second" "$(within "$(field "$OUT" 1 child-gone-ms)" 1000)" "yes"
check "144 dpi: saver's process ended" "$(within "$(field "$OUT" 1 process-gone-ms)" $PROCESS_END_MS)" "yes"
restore_dpi
finish
