#!/usr/bin/env bash
# The configuration dialog under Wine: defaults, captions in both languages,
# what OK, Cancel, Esc and the close box store, the category rule, the
# darkness label, the hyperlink labels, the owner window of /c, and the Test
# button's show. Leaves screenshots of every visible page in
# $KV_BUILD/dialog-shots/.
. "$KV_SOURCE/tests/wine/lib.sh"

ROOT='HKCU\Software\Nordquell\Kestrano\Vexa2001'
SHOTS=$KV_BUILD/dialog-shots
WORK=$KV_BUILD/dialog-test
mkdir -p "$SHOTS" "$WORK"
VK_ESCAPE=0x1B VK_END=0x23 VK_HOME=0x24 VK_RIGHT=0x27

# Control ids (saver/win32/DialogIds.h).
OK=1 CANCEL=2 TEST=1001 PAGES=1002
CB_RHBSTN=1101 CB_RHBBB=1102 CB_RHBCHA=1103 CB_SHOWTRAIN=1104
RB_LAY=1106 RB_FADE=1107 RB_ROUNDROBIN=1109 RB_RANDOM=1110
LB_DARKNESS=1113 SB_DARKNESS=1115 LB_DARKMAX=1117 SB_TRAINSPEED=1119
URL_FIRM=1209 URL_MAIL=1213 CB_BVZ=1501 TB_RHBSTN=1506 CB_LOESCHEN=1601

# The stored settings; nothing when the key is missing.
registry() {
  local out
  out=$(wine reg query "$ROOT" /s 2>/dev/null) || return 0
  echo "$out" | tr -d '\r' | sed '/^$/d'
}
clear_settings() { wine reg delete 'HKCU\Software\Nordquell' /f >/dev/null 2>&1 || true; }

# open_dialog LANG [ARGS...]: starts the saver and waits for its dialog.
open_dialog() {
  local lang=$1; shift
  start_in_locale "$lang" "$SAVER" "$@"
  DIALOG_PID=$PID
  if ! drv dlg-find 20 >/dev/null; then
    check "dialog opens ($lang $*)" "no dialog" "dialog"
    return 1
  fi
}

# close_dialog HOW: presses a button or key and waits for the program to end.
close_dialog() {
  case $1 in
    ok) drv dlg-click $OK ;;
    cancel) drv dlg-click $CANCEL ;;
    esc) drv dlg-key $PAGES $VK_ESCAPE ;;
    closebox) drv dlg-close-box ;;
  esac
  local rc=running
  for _ in $(seq 1 150); do
    if ! kill -0 "$DIALOG_PID" 2>/dev/null; then
      rc=0
      wait "$DIALOG_PID" || rc=$?
      break
    fi
    sleep 0.1
  done
  check "program ends after $1" "$rc" 0
}

# A failed step must not leave a dialog behind for the next test.
cleanup() {
  if [ -n "${DIALOG_PID:-}" ] && kill -0 "$DIALOG_PID" 2>/dev/null; then
    drv dlg-msgbox-ok || true
    drv dlg-click $CANCEL || true
    sleep 2
  fi
  wine reg delete 'HKCU\Software\Wine\WineBrowser' /f >/dev/null 2>&1 || true
  wine reg delete 'HKCU\Software\Wine\X11 Driver' /v Decorated /f >/dev/null 2>&1 || true
}
at_exit cleanup
# There is no window manager on the test display: Wine draws the window
# frames itself, so the screenshots show the caption.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1 </dev/null

shoot_dialog() {  # shoot_dialog FILE: the dialog's window only
  local r
  r=$(drv dlg-rect 0)
  set -- "$1" $r
  import -window root -crop "$(($4 - $2))x$(($5 - $3))+$2+$3" +repage "$1"
}

next_page() { drv dlg-key $PAGES $VK_RIGHT; sleep 0.5; }

# check_captions LANG TABLE: "id|caption" lines.
check_captions() {
  local lang=$1 id text
  while IFS='|' read -r id text; do
    [ -z "$id" ] && continue
    check "$lang caption of $id" "$(drv dlg-text "$id")" "$text"
  done <<<"$2"
}

# --- German, no stored settings: defaults, captions, rule, label, links ---
clear_settings
open_dialog de || finish
check "German tabs, options open" "$(drv dlg-tabs)" "current=0 | Optionen | Info | Lizenz"
for id in $CB_RHBSTN $CB_RHBBB $CB_RHBCHA $CB_SHOWTRAIN $RB_LAY $RB_ROUNDROBIN; do
  check "default: $id checked" "$(drv dlg-state $id)" "checked=1 enabled=1 visible=1"
done
for id in $RB_FADE $RB_RANDOM; do
  check "default: $id clear" "$(drv dlg-state $id)" "checked=0 enabled=1 visible=1"
done
check "speed slider" "$(drv dlg-slider $SB_TRAINSPEED)" "pos=4 min=1 max=6 line=2 page=1 tics=6"
check "darkness slider" "$(drv dlg-slider $SB_DARKNESS)" "pos=1 min=0 max=5 line=1 page=2 tics=6"
check "darkness label" "$(drv dlg-text $LB_DARKNESS)" "1"
check "darkness maximum label" "$(drv dlg-text $LB_DARKMAX)" "5"
# The hidden pages' controls carry their settings but cannot be reached.
check "hidden category box" "$(drv dlg-state $CB_BVZ)" "checked=0 enabled=0 visible=0"
check "hidden screen-clearing box" "$(drv dlg-state $CB_LOESCHEN)" "checked=1 enabled=0 visible=0"
check "hidden weight slider" "$(drv dlg-slider $TB_RHBSTN | cut -d' ' -f1-3)" "pos=11 min=1 max=11"
check_captions de "0|Eigenschaften für Kestrano VEXA neu 2001
1|OK
2|Abbrechen
1001|&Testen
1100|Auswahl
1101|Schmalspur Schweiz
1102|Linara
1103|Schmalspur Deutschland
1104|Artikelbeschreibungen
1105|Schienen
1106|Legen
1107|Einblenden
1108|Zugfolge
1109|Feste Reihenfolge
1110|Zufällig
1111|Zeitsteuerung
1112|Dunkelheit
1114|Sekunden
1116|0
1118|Züge bewegen
1120|Min.
1121|Max.
1203|Kestrano VEXA neu 2001
1204|Version 2.10.248 (R) für Windows® 95 und höher
1211|Programmiert von Arne Velsmann
1500|Bahnlinien
1505|Prioritäten
1601|Bildschirm löschen"
shoot_dialog "$SHOTS/dialog-de-options.png"

# The darkness label follows the slider at once.
drv dlg-key $SB_DARKNESS $VK_RIGHT
check "darkness label after one step" "$(drv dlg-text $LB_DARKNESS)" "2"
drv dlg-key $SB_DARKNESS $VK_END
check "darkness label at the end" "$(drv dlg-text $LB_DARKNESS)" "5"
drv dlg-key $SB_DARKNESS $VK_HOME
for _ in 1 2 3; do drv dlg-key $SB_DARKNESS $VK_RIGHT; done
check "darkness label at 3" "$(drv dlg-text $LB_DARKNESS)" "3"

# At least one category: clearing two of three is fine, the last comes back.
drv dlg-click $CB_RHBSTN
drv dlg-click $CB_RHBCHA
sleep 0.5
check "no message while a category is left" "$(drv dlg-msgbox 1 || echo none)" "none"
drv dlg-click $CB_RHBBB
check "message for the last category" "$(drv dlg-msgbox 5)" \
  "Kestrano Vexa|Es muß mindestens eine Bahngesellschaft ausgewählt sein"
check "last category checked again" "$(drv dlg-state $CB_RHBBB)" "checked=1 enabled=1 visible=1"
drv dlg-msgbox-ok
sleep 0.5
check "message closed" "$(drv dlg-msgbox 1 || echo none)" "none"

# Info page: the links are blue, red under the mouse, blue again after, and
# a click hands the address to the shell (recorded instead of a browser).
next_page
shoot_dialog "$SHOTS/dialog-de-info.png"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >> "%s"\n' "$WORK/opened.txt" >"$WORK/record-url.sh"
chmod +x "$WORK/record-url.sh"
rm -f "$WORK/opened.txt"
wine reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d "$WORK/record-url.sh" /f >/dev/null 2>&1 </dev/null
wine reg add 'HKCU\Software\Wine\WineBrowser' /v Mailers /d "$WORK/record-url.sh" /f >/dev/null 2>&1 </dev/null
colors() { echo "blue=$(drv dlg-count-color "$1" 0000FF) red=$(drv dlg-count-color "$1" FF0000)"; }
center_of() { local r; r=$(drv dlg-rect "$1"); set -- $r; echo "$((($1 + $3) / 2)) $((($2 + $4) / 2))"; }
before=$(colors $URL_FIRM)
check "link drawn blue" "$(echo "$before" | sed 's/blue=[1-9][0-9]*/blue=some/')" "blue=some red=0"
xdotool mousemove $(center_of $URL_FIRM)
sleep 0.5
check "link red under the mouse" "$(colors $URL_FIRM | sed 's/red=[1-9][0-9]*/red=some/')" "blue=0 red=some"
xdotool click 1
xdotool mousemove 2 2
sleep 0.5
check "link blue again after the mouse left" "$(colors $URL_FIRM)" "$before"
xdotool mousemove $(center_of $URL_MAIL) click 1 mousemove 2 2
for _ in $(seq 1 50); do [ "$(wc -l <"$WORK/opened.txt" 2>/dev/null || echo 0)" -ge 2 ] && break; sleep 0.2; done
check "addresses handed to the shell" "$(cat "$WORK/opened.txt" 2>/dev/null)" \
  "http://www.example.com/nordquell
mailto:arne.velsmann@example.org?Subject=[KVn]"
next_page
shoot_dialog "$SHOTS/dialog-de-license.png"

# Change the rest and confirm: exactly these values and types are stored.
drv dlg-click $RB_RANDOM
drv dlg-click $RB_FADE
drv dlg-click $CB_SHOWTRAIN
drv dlg-key $SB_TRAINSPEED $VK_HOME
close_dialog ok
check "OK stores the settings" "$(registry)" "HKEY_CURRENT_USER\Software\Nordquell\Kestrano\Vexa2001
    Author    REG_SZ    Arne Velsmann
    SaverVersion    REG_SZ    2.10.248
HKEY_CURRENT_USER\Software\Nordquell\Kestrano\Vexa2001\Companies
    H0m CH    REG_DWORD    0x0
    H0m D    REG_DWORD    0x0
    Linara    REG_DWORD    0x1
HKEY_CURRENT_USER\Software\Nordquell\Kestrano\Vexa2001\Timing
    Pause Darkness    REG_DWORD    0x3
    Pause ShowLogo    REG_DWORD    0x2
    Speed FadeLogo    REG_DWORD    0x4
    Speed TrainMove    REG_DWORD    0x1
HKEY_CURRENT_USER\Software\Nordquell\Kestrano\Vexa2001\View
    Clear Screen    REG_DWORD    0x1
    Fade In    REG_DWORD    0x0
    Show Company    REG_DWORD    0x0
    Show Logo    REG_DWORD    0x0
    Show Train    REG_DWORD    0x0
    Track Method    REG_DWORD    0x0
    Traintype    REG_DWORD    0x0"

# The stored choices come back in the next run.
open_dialog de || finish
check "stored order shown" "$(drv dlg-state $RB_RANDOM)" "checked=1 enabled=1 visible=1"
check "stored darkness shown" "$(drv dlg-text $LB_DARKNESS)" "3"
check "stored category shown" "$(drv dlg-state $CB_RHBSTN)" "checked=0 enabled=1 visible=1"
close_dialog cancel

# --- English: captions, rule message; Cancel, Esc, close box store nothing ---
clear_settings
open_dialog en || finish
check "English tabs, options open" "$(drv dlg-tabs)" "current=0 | Options | Info | License"
check_captions en "0|Properties for Kestrano VEXA new 2001
1|OK
2|Cancel
1001|Test
1100|Visible elements
1101|Narrow gauge Switzerland
1102|Linara
1103|Narrow gauge Germany
1104|Descriptions
1105|Tracks
1106|Lay
1107|Fade in
1108|Train sequence
1109|In special order
1110|Randomly
1111|Timing
1112|Darkness
1113|1
1114|seconds
1116|0
1117|5
1118|Moving trains
1120|Min.
1121|Max.
1203|Kestrano VEXA new 2001
1204|Version 2.10.248 (R) for Windows® 95 or higher
1211|Written by Arne Velsmann
1500|Lines of the Rhaetian Railway
1505|Priorities
1601|Bildschirm löschen"
check "English default order" "$(drv dlg-state $RB_ROUNDROBIN)" "checked=1 enabled=1 visible=1"
shoot_dialog "$SHOTS/dialog-en-options.png"
drv dlg-click $CB_RHBSTN
drv dlg-click $CB_RHBCHA
sleep 0.5
drv dlg-click $CB_RHBBB
check "English message for the last category" "$(drv dlg-msgbox 5)" \
  "Kestrano Vexa|You have to choose one company at least"
drv dlg-msgbox-ok
sleep 0.5
# The pages change only once the box has gone (the screenshots show them).
check "English message closed" "$(drv dlg-msgbox 1 || echo none)" "none"
next_page
shoot_dialog "$SHOTS/dialog-en-info.png"
next_page
shoot_dialog "$SHOTS/dialog-en-license.png"
drv dlg-click $RB_RANDOM
close_dialog cancel
check "Cancel stores nothing" "$(registry)" ""
for how in esc closebox; do
  open_dialog en || finish
  drv dlg-click $RB_RANDOM
  close_dialog $how
  check "$how stores nothing" "$(registry)" ""
done

# Test shows the full-screen show with the unsaved choices; a key ends it and
# the dialog is back and still works; Cancel afterwards stores nothing.
clear_settings
open_dialog de || finish
drv dlg-click $RB_RANDOM
drv dlg-click $TEST
check "Test shows the full-screen saver" "$(drv dlg-window KestranoScreenSaveForm 15)" "visible 0 0 1024 768"
sleep 2
screenshot "$SHOTS/test-show.png"
xdotool key space
for _ in $(seq 1 50); do drv dlg-window KestranoScreenSaveForm >/dev/null || break; sleep 0.2; done
check "a key ends the test show" "$(drv dlg-window KestranoScreenSaveForm)" "none"
for _ in $(seq 1 25); do drv dlg-foreground | grep -q '^#32770' && break; sleep 0.2; done
check "dialog in front again" "$(drv dlg-foreground)" "#32770|Eigenschaften für Kestrano VEXA neu 2001"
check "unsaved choice kept" "$(drv dlg-state $RB_RANDOM)" "checked=1 enabled=1 visible=1"
drv dlg-key $SB_DARKNESS $VK_END
check "dialog still works after Test" "$(drv dlg-text $LB_DARKNESS)" "5"
close_dialog cancel
check "Test then Cancel stores nothing" "$(registry)" ""

# A refused save is reported and the dialog stays open for another try.
clear_settings
drv dlg-volatile-key 'Software\Nordquell\Kestrano\Vexa2001'
open_dialog en || finish
drv dlg-click $OK
check "refused save reported" "$(drv dlg-msgbox 5 | cut -d'|' -f1)" "Kestrano Vexa"
drv dlg-msgbox-ok
sleep 0.5
check "dialog still open after a refused save" "$(drv dlg-find 1 >/dev/null && echo open)" "open"
close_dialog cancel
clear_settings

# --- /c: the window in front owns the dialog and is disabled meanwhile ---
HOST=KvDialogHost
for how in ok cancel; do
  wine "$DRIVER" dlg-host 60 "$HOST" >/dev/null 2>&1 &
  HOST_PID=$!
  for _ in $(seq 1 50); do drv dlg-host-state "$HOST" >/dev/null && break; sleep 0.2; done
  check "host in front before /c ($how)" "$(drv dlg-host-state "$HOST")" "enabled=1 foreground=1"
  open_dialog de /c || finish
  check "host disabled while the dialog is open ($how)" "$(drv dlg-host-state "$HOST" | cut -d' ' -f1)" "enabled=0"
  close_dialog $how
  check "host enabled and in front after $how" "$(drv dlg-host-state "$HOST")" "enabled=1 foreground=1"
  if [ $how = ok ]; then
    # Untouched defaults: the fixed order (3 by default) is stored as 1.
    check "defaults stored by OK" "$(registry | grep -E 'Traintype|TrainMove|Darkness' | tr -s ' ')" \
      " Pause Darkness REG_DWORD 0x1
 Speed TrainMove REG_DWORD 0x4
 Traintype REG_DWORD 0x1"
  fi
  kill "$HOST_PID" 2>/dev/null || true
  wait "$HOST_PID" 2>/dev/null || true
done
clear_settings

# Without arguments the dialog has no owner and disables nothing.
wine "$DRIVER" dlg-host 60 "$HOST" >/dev/null 2>&1 &
HOST_PID=$!
for _ in $(seq 1 50); do drv dlg-host-state "$HOST" >/dev/null && break; sleep 0.2; done
open_dialog de || finish
check "no arguments: host stays enabled" "$(drv dlg-host-state "$HOST" | cut -d' ' -f1)" "enabled=1"
close_dialog cancel
kill "$HOST_PID" 2>/dev/null || true
wait "$HOST_PID" 2>/dev/null || true

finish
