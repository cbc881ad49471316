#!/usr/bin/env bash
# Stored pauses and speeds at their extremes: each is outside input that the
# dialog never writes. The saver must keep running with them (window up, no
# exit of its own) rather than end because a timer refused the interval.
. "$KV_SOURCE/tests/wine/lib.sh"
. "$KV_SOURCE/tests/wine/saver_lib.sh"

SECONDS_UP=30
read -r SW SH <<<"$(drv screen-size)"

# Each line: what the case shows, then the stored values as NAME=VALUE
# ("Show Logo" in View, the rest in Timing). The logo cases set the dark
# pause to 0 so that the logo phase comes at once.
cases=(
  "dark pause 0x7fffffff|Pause Darkness=0x7fffffff"
  "dark pause 66 s|Pause Darkness=66"
  "logo shown 0x7fffffff|Show Logo=1|Pause Darkness=0|Pause ShowLogo=0x7fffffff"
  "logo shown 66 s|Show Logo=1|Pause Darkness=0|Pause ShowLogo=66"
  "train speed 0x80000000|Pause Darkness=0|Speed TrainMove=0x80000000"
  "logo fade speed 0x80000000|Show Logo=1|Pause Darkness=0|Speed FadeLogo=0x80000000"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r -a parts <<<"$entry"
  what=${parts[0]}
  drv reg-delete-key "$SETTINGS" >/dev/null || true
  for value in "${parts[@]:1}"; do
    name=${value%%=*}
    [ "$name" = "Show Logo" ] && sub=View || sub=Timing
    drv reg-write "$SETTINGS\\$sub" "$name" REG_DWORD "${value#*=}" >/dev/null
  done
  start_saver
  check "$what: window comes up" "$([ -n "$WIN" ] && echo yes)" "yes"
  # One driver run watches the window all along: it answers 0 as soon as the
  # window is destroyed or hidden (the saver's end destroys it), 1 when it
  # was still there at the end.
  watched=$SECONDS
  up="no window"
  if [ -n "$WIN" ]; then
    watch=0
    drv wait-gone "$WIN" --visible --timeout $((SECONDS_UP * 1000)) >/dev/null || watch=$?
    case $watch in
      0) up="window gone after $((SECONDS - watched)) s" ;;
      1) kill -0 "$PID" 2>/dev/null && up=yes || up="the saver ended" ;;
      *) up="the watch failed ($watch)" ;;
    esac
  fi
  check "$what: still running with its window after $SECONDS_UP s" "$up" "yes"
  case $what in
    logo\ shown*)
      # The logo has grown to full size and stays for the long pause: the
      # only thing on the black screen, a category logo (276 x 104, most of
      # it lit, in many colours) or the fifth logo (280 x 120).
      summary=$(drv screen-summary 0 0 "$SW" "$SH")
      lit=$(sed -n 's/^nonblack //p' <<<"$summary")
      colours=$(sed -n 's/^colors //p' <<<"$summary")
      read -r left top right bottom <<<"$(sed -n 's/^bbox //p' <<<"$summary")"
      size=$([ "$left" != none ] && echo "$((right - left))x$((bottom - top))")
      check "$what: the logo at full size is all there is ($size, $lit lit, $colours colours)" \
        "$( { [ "$size" = 276x104 ] || [ "$size" = 280x120 ]; } && [ "${lit:-0}" -ge 20000 ] &&
            [ "${colours:-0}" -ge 10 ] && echo yes)" "yes" ;;
  esac
  drv key ESC >/dev/null || true
  wait_exit "$PID" 10 >/dev/null
  check "$what: a key still ends it with exit code 0" "$EXIT_CODE" "0"
  end_saver "$PID"
done

drv reg-delete-key "$SETTINGS" >/dev/null || true
finish
