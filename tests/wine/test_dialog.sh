#!/usr/bin/env bash
# The configuration dialog under Wine: defaults, captions in both languages,
# what OK, Cancel, Esc and the close box store, the category rule, the
# darkness label, the hyperlink labels, the owner window of /c, the Test
# button's show, and the fonts at 150 %. Leaves screenshots of every visible
# page in $KV_BUILD/dialog-shots/.
. "$KV_SOURCE/tests/wine/lib.sh"

ROOT='HKCU\Software\Nordquell\Kestrano\Vexa2001'
SHOTS=$KV_BUILD/dialog-shots
WORK=$KV_BUILD/dialog-test
mkdir -p "$SHOTS" "$WORK"
VK_ESCAPE=0x1B VK_END=0x23 VK_HOME=0x24 VK_RIGHT=0x27

# Control ids, read from the dialog's header under its names (IDC_...).
eval "$(sed -n 's/^#define \(ID[CD]_[A-Z0-9_]*\) \([0-9][0-9]*\)$/\1=\2/p' "$KV_SOURCE/saver/config/DialogIds.h")"
OK=$IDC_BTN_OK CANCEL=$IDC_BTN_CANCEL TEST=$IDC_BTN_TEST PAGES=$IDC_CONFIG_CONTROL CB_RHBSTN=$IDC_CB_RHBSTN
CB_RHBBB=$IDC_CB_RHBBB CB_RHBCHA=$IDC_CB_RHBCHA CB_SHOWTRAIN=$IDC_CB_SHOWTRAIN RB_LAY=$IDC_RB_TRACKSLAY
RB_FADE=$IDC_RB_TRACKSFADE RB_ROUNDROBIN=$IDC_RB_ROUNDROBIN RB_RANDOM=$IDC_RB_RANDOM
LB_DARKNESS=$IDC_LB_DARKNESS SB_DARKNESS=$IDC_SB_DARKNESS LB_DARKMAX=$IDC_LB_DARKMAX
SB_TRAINSPEED=$IDC_SB_TRAINSPEED URL_FIRM=$IDC_URL_FIRM URL_MAIL=$IDC_URL_MAIL CB_BVZ=$IDC_CB_BVZ
TB_RHBSTN=$IDC_TB_RHBSTN CB_LOESCHEN=$IDC_CB_LOESCHEN
RB_MON_EACH=$IDC_RB_MON_EACH RB_MON_SPAN=$IDC_RB_MON_SPAN RB_MON_MAIN=$IDC_RB_MON_MAIN
RB_PIX_AUTO=$IDC_RB_PIX_AUTO RB_PIX_3=$IDC_RB_PIX_3 RB_PIX_4=$IDC_RB_PIX_4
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
  if ! drv dlg-find 60 >/dev/null; then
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
  wait_exit "$DIALOG_PID" 15 >/dev/null
  check "program ends after $1" "$EXIT_CODE" 0
}

# A failed step must not leave a dialog behind for the next test.
cleanup() {
  if [ -n "${DIALOG_PID:-}" ] && kill -0 "$DIALOG_PID" 2>/dev/null; then
    drv dlg-msgbox-ok || true
    drv dlg-click $CANCEL || true
    sleep 2
  fi
  if [ -n "${HOST_PID:-}" ]; then kill "$HOST_PID" 2>/dev/null || true; fi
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
check "German tabs, options open" "$(drv dlg-tabs)" "current=0 | Optionen | Bildschirme | Info | Lizenz"
for id in $CB_RHBSTN $CB_RHBBB $CB_RHBCHA $CB_SHOWTRAIN $RB_LAY $RB_ROUNDROBIN; do
  check "default: $id checked" "$(drv dlg-state $id)" "checked=1 enabled=1 visible=1"
done
for id in $RB_FADE $RB_RANDOM; do
  check "default: $id clear" "$(drv dlg-state $id)" "checked=0 enabled=1 visible=1"
done
for id in $RB_MON_EACH $RB_PIX_AUTO; do
  check "default: $id checked" "$(drv dlg-state $id)" "checked=1 enabled=1 visible=0"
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
$IDC_BTN_OK|OK
$IDC_BTN_CANCEL|Abbrechen
$IDC_BTN_TEST|&Testen
$IDC_BOX_AUSWAHL|Auswahl
$IDC_CB_RHBSTN|Schmalspur Schweiz
$IDC_CB_RHBBB|Linara
$IDC_CB_RHBCHA|Schmalspur Deutschland
$IDC_CB_SHOWTRAIN|Artikelbeschreibungen
$IDC_BOX_SCHIENEN|Schienen
$IDC_RB_TRACKSLAY|Legen
$IDC_RB_TRACKSFADE|Einblenden
$IDC_BOX_REIHENFOLGE|Zugfolge
$IDC_RB_ROUNDROBIN|Feste Reihenfolge
$IDC_RB_RANDOM|Zufällig
$IDC_BOX_SPEED|Zeitsteuerung
$IDC_LB_DARK|Dunkelheit
$IDC_LB_SEC2|Sekunden
$IDC_LABEL6|0
$IDC_LB_MOVETRAINS|Züge bewegen
$IDC_LABEL16|Min.
$IDC_LABEL27|Max.
$IDC_LB_PROGRAMMNAME|Kestrano VEXA neu 2001
$IDC_LB_VERSIONINFO|Version 2.10.248 (R) für Windows® 95 und höher
$IDC_LB_WRITTEN|Programmiert von Arne Velsmann
$IDC_BOX_GESELLSCHAFTEN|Bahnlinien
$IDC_BOX_PRIORITY|Prioritäten
$IDC_CB_LOESCHEN|Bildschirm löschen
$IDC_BOX_MONITORS|Mehrere Bildschirme
$IDC_RB_MON_EACH|Auf jedem Bildschirm eine eigene Vorführung
$IDC_RB_MON_SPAN|Eine Vorführung über nebeneinanderliegende Bildschirme
$IDC_RB_MON_MAIN|Nur auf dem Hauptbildschirm, die anderen schwarz
$IDC_BOX_PIXELSIZE|Pixelgröße
$IDC_RB_PIX_AUTO|Automatisch
$IDC_RB_PIX_1|1 ×
$IDC_RB_PIX_4|4 ×"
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

# Monitors page: one show across the monitors, pixel size 3.
next_page
shoot_dialog "$SHOTS/dialog-de-monitors.png"
# The fixture's 1024x768 screen keeps 640 x 480 show pixels only at 1 x.
check "pixel sizes this screen allows" "$(drv dlg-text $IDC_LB_PIX_AUTO)" \
  "Automatisch: mindestens 720 Zeilen je Bildschirm
Hauptbildschirm 1024 × 768: nur 1 × (mindestens 640 × 480 Bildpunkte)"
drv dlg-click $RB_MON_SPAN
drv dlg-click $RB_PIX_3
check "span chosen" "$(drv dlg-state $RB_MON_SPAN) $(drv dlg-state $RB_MON_EACH)" \
  "checked=1 enabled=1 visible=1 checked=0 enabled=1 visible=1"

# Info page: the links are blue, red under the mouse, blue again after, and
# a click hands the address to the shell (recorded instead of a browser).
next_page
shoot_dialog "$SHOTS/dialog-de-info.png"
# How tall the product name (its own font) and the firm's name (the dialog's
# font in bold) are drawn: the 150 % run below compares.
name_ink_96=$(drv dlg-ink $IDC_LB_PROGRAMMNAME | cut -d' ' -f2)
firm_ink_96=$(drv dlg-ink $IDC_LB_FIRMNAME | cut -d' ' -f2)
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
    Monitors    REG_DWORD    0x1
    Pixel Size    REG_DWORD    0x3
    Show Company    REG_DWORD    0x0
    Show Logo    REG_DWORD    0x0
    Show Train    REG_DWORD    0x0
    Track Method    REG_DWORD    0x0
    Traintype    REG_DWORD    0x0"

# The stored choices come back in the next run; a pixel size above 4 shows
# as 4, as the show uses it.
wine reg add "$ROOT\\View" /v 'Pixel Size' /t REG_DWORD /d 9 /f >/dev/null 2>&1 </dev/null
open_dialog de || finish
check "stored monitor mode shown" "$(drv dlg-state $RB_MON_SPAN)" "checked=1 enabled=1 visible=0"
check "pixel size 9 shown as 4" "$(drv dlg-state $RB_PIX_4) $(drv dlg-state $RB_PIX_3)" \
  "checked=1 enabled=1 visible=0 checked=0 enabled=1 visible=0"
check "stored order shown" "$(drv dlg-state $RB_RANDOM)" "checked=1 enabled=1 visible=1"
check "stored darkness shown" "$(drv dlg-text $LB_DARKNESS)" "3"
check "stored category shown" "$(drv dlg-state $CB_RHBSTN)" "checked=0 enabled=1 visible=1"
close_dialog cancel

# --- English: captions, rule message; Cancel, Esc, close box store nothing ---
clear_settings
open_dialog en || finish
check "English tabs, options open" "$(drv dlg-tabs)" "current=0 | Options | Monitors | Info | License"
check_captions en "0|Properties for Kestrano VEXA new 2001
$IDC_BTN_OK|OK
$IDC_BTN_CANCEL|Cancel
$IDC_BTN_TEST|Test
$IDC_BOX_AUSWAHL|Visible elements
$IDC_CB_RHBSTN|Narrow gauge Switzerland
$IDC_CB_RHBBB|Linara
$IDC_CB_RHBCHA|Narrow gauge Germany
$IDC_CB_SHOWTRAIN|Descriptions
$IDC_BOX_SCHIENEN|Tracks
$IDC_RB_TRACKSLAY|Lay
$IDC_RB_TRACKSFADE|Fade in
$IDC_BOX_REIHENFOLGE|Train sequence
$IDC_RB_ROUNDROBIN|In special order
$IDC_RB_RANDOM|Randomly
$IDC_BOX_SPEED|Timing
$IDC_LB_DARK|Darkness
$IDC_LB_DARKNESS|1
$IDC_LB_SEC2|seconds
$IDC_LABEL6|0
$IDC_LB_DARKMAX|5
$IDC_LB_MOVETRAINS|Moving trains
$IDC_LABEL16|Min.
$IDC_LABEL27|Max.
$IDC_LB_PROGRAMMNAME|Kestrano VEXA new 2001
$IDC_LB_VERSIONINFO|Version 2.10.248 (R) for Windows® 95 or higher
$IDC_LB_WRITTEN|Written by Arne Velsmann
$IDC_BOX_GESELLSCHAFTEN|Lines of the Rhaetian Railway
$IDC_BOX_PRIORITY|Priorities
$IDC_CB_LOESCHEN|Bildschirm löschen
$IDC_BOX_MONITORS|Several monitors
$IDC_RB_MON_EACH|Each monitor its own show
$IDC_RB_MON_SPAN|One show across side-by-side monitors
$IDC_RB_MON_MAIN|Main monitor only, the others black
$IDC_BOX_PIXELSIZE|Pixel size
$IDC_RB_PIX_AUTO|Automatic
$IDC_RB_PIX_4|4 ×"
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
shoot_dialog "$SHOTS/dialog-en-monitors.png"
check "English: pixel sizes this screen allows" "$(drv dlg-text $IDC_LB_PIX_AUTO)" \
  "Automatic: at least 720 rows on every monitor
Main monitor 1024 × 768: only 1 × (at least 640 × 480 show pixels)"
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
# Another program's window is open meanwhile: when the show goes, the
# activation goes straight back to the dialog, never to that window (the
# window says when it gains or loses the activation).
clear_settings
start_host 200 100 "Ein anderes Programm" --x 600 --y 500 --log-activation
open_dialog de || finish
drv dlg-click $RB_RANDOM
drv dlg-click $TEST
check "Test shows the full-screen saver" "$(drv dlg-window KestranoScreenSaveForm 15)" "visible 0 0 1024 768"
sleep 2
screenshot "$SHOTS/test-show.png"
activations_before=$(grep -c '^activated' "$HOST_OUT" || true)
xdotool key space
for _ in $(seq 1 50); do drv dlg-window KestranoScreenSaveForm >/dev/null || break; sleep 0.2; done
check "a key ends the test show" "$(drv dlg-window KestranoScreenSaveForm)" "none"
for _ in $(seq 1 25); do drv dlg-foreground | grep -q '^#32770' && break; sleep 0.2; done
check "dialog in front again" "$(drv dlg-foreground)" "#32770|Eigenschaften für Kestrano VEXA neu 2001"
sleep 1
check "the other program's window never got the activation when the show went" \
  "$(grep -c '^activated' "$HOST_OUT" || true)" "$activations_before"
drv post "$HOST" WM_CLOSE >/dev/null || true
wait_exit "$HOST_PID" 10 >/dev/null
check "unsaved choice kept" "$(drv dlg-state $RB_RANDOM)" "checked=1 enabled=1 visible=1"
drv dlg-key $SB_DARKNESS $VK_END
check "dialog still works after Test" "$(drv dlg-text $LB_DARKNESS)" "5"
close_dialog cancel
check "Test then Cancel stores nothing" "$(registry)" ""

# Test runs the show with the choices not yet saved. Stored: a dark pause of
# ten minutes and the slowest speed (a step every 6 ms); set in the dialog: a
# pause of 3 s and the top speed (a step every 1 ms). The native screen
# sampler times the laying as test_pace.sh does: with the dialog's choices
# the tracks come within seconds and laying the line across the screen takes
# 1280 steps of 1 ms (the default speed takes 3840 ms, the stored one 7680).
# The stored settings stay.
SAMPLER=${KV_SCREEN_SAMPLER:-$KV_SOURCE/build/native/bin/screen-sampler}
clear_settings
drv reg-write "$ROOT\\Timing" "Pause Darkness" REG_DWORD 600 >/dev/null
drv reg-write "$ROOT\\Timing" "Speed TrainMove" REG_DWORD 1 >/dev/null
open_dialog en || finish
drv dlg-key $SB_DARKNESS $VK_HOME
for _ in 1 2 3; do drv dlg-key $SB_DARKNESS $VK_RIGHT; done
drv dlg-key $SB_TRAINSPEED $VK_END
check "the dialog shows a dark pause of 3" "$(drv dlg-text $LB_DARKNESS)" "3"
check "the dialog shows the top speed" "$(drv dlg-slider $SB_TRAINSPEED | cut -d' ' -f1)" "pos=6"
drv dlg-click $TEST
drv dlg-window KestranoScreenSaveForm 15 >/dev/null || true
if [ -x "$SAMPLER" ]; then
  "$SAMPLER" --seconds 7 --interval-ms 2 --out "$WORK/test-show-samples.txt" || true
  read -r first run _ <<<"$(awk -v W=1024 -f "$KV_SOURCE/tools/wine-figures/laying.awk" "$WORK/test-show-samples.txt")"
  took=$([ "${run:--}" != - ] && awk -v a="$first" -v b="$run" 'BEGIN { printf "%.0f", b - a }' || echo -)
  check "Test shows the unsaved pause: the tracks are laid within seconds" "$([ "$took" != - ] && echo yes || echo no)" "yes"
  check "Test shows the unsaved speed: laying takes about 1280 x 1 ms, between half and twice that (took $took ms)" \
    "$(awk -v t="$took" 'BEGIN { print (t != "-" && t >= 640 && t <= 2560) ? "yes" : "no" }')" "yes"
else
  check "screen sampler built by the native preset ($SAMPLER)" "missing" "present"
fi
xdotool key space
for _ in $(seq 1 50); do drv dlg-window KestranoScreenSaveForm >/dev/null || break; sleep 0.2; done
close_dialog cancel
check "the stored dark pause and speed stay" \
  "$(registry | grep -cE 'Pause Darkness *REG_DWORD *0x258$|Speed TrainMove *REG_DWORD *0x1$')" "2"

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

# --- 150 % (LogPixels 144 for the programs started from now on): the fonts
# made by hand are half as large again as at 100 %, and made again for a DPI
# change (a message Wine never sends itself) they keep their size. Without
# arguments the dialog has no owner and disables nothing.
DESKTOP='HKCU\Control Panel\Desktop'
restore_dpi() { drv reg-delete "$DESKTOP" LogPixels >/dev/null 2>&1 || true; }
at_exit restore_dpi
drv reg-write "$DESKTOP" LogPixels REG_DWORD 144 >/dev/null
# True when $1 is 1.5 x $2, give or take two pixels of the glyphs' rounding.
half_again() { [ -n "$1" ] && [ -n "$2" ] && [ $((2 * $1 - 3 * $2)) -ge -4 ] && [ $((2 * $1 - 3 * $2)) -le 4 ]; }
wine "$DRIVER" dlg-host 60 "$HOST" >/dev/null 2>&1 &
HOST_PID=$!
for _ in $(seq 1 50); do drv dlg-host-state "$HOST" >/dev/null && break; sleep 0.2; done
open_dialog de || finish
check "no arguments: host stays enabled" "$(drv dlg-host-state "$HOST" | cut -d' ' -f1)" "enabled=1"
next_page
next_page
name_ink=$(drv dlg-ink $IDC_LB_PROGRAMMNAME | cut -d' ' -f2)
firm_ink=$(drv dlg-ink $IDC_LB_FIRMNAME | cut -d' ' -f2)
shoot_dialog "$SHOTS/dialog-de-info-144.png"
check "150 %: the product name half as tall again ($name_ink_96 -> $name_ink)" \
  "$(half_again "$name_ink" "$name_ink_96" && echo yes)" "yes"
check "150 %: the bold heading half as tall again ($firm_ink_96 -> $firm_ink)" \
  "$(half_again "$firm_ink" "$firm_ink_96" && echo yes)" "yes"
drv post "$(drv dlg-find 1)" 0x02E0 0x00900090 0 >/dev/null  # WM_DPICHANGED to 144
sleep 1
check "150 %: after a DPI change the fonts are made again, as large" \
  "$(drv dlg-ink $IDC_LB_PROGRAMMNAME | cut -d' ' -f2) $(drv dlg-ink $IDC_LB_FIRMNAME | cut -d' ' -f2)" \
  "$name_ink $firm_ink"
close_dialog cancel
restore_dpi
kill "$HOST_PID" 2>/dev/null || true
wait "$HOST_PID" 2>/dev/null || true

finish
