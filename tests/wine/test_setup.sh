#!/usr/bin/env bash
# setup.exe under Wine: installs the saver into the system directory with the
# uninstall entry (English and German), asks for another target when that
# fails, writes and removes the read-me copy.
. "${KV_SOURCE:?}/tests/wine/lib.sh" || exit 1

SETUP=$BIN/setup.exe
UNINSTALL='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
README_1252=$KV_BUILD/setup-build/generated/readme-1252.txt
scratch=$WINEPREFIX/drive_c/kvtest
holder=""

cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  rm -rf "$scratch"
}
at_exit cleanup

# The window's state as one line: progress, start, end button text, focus.
state() { drv setup-state | grep -v '^title=' | tr '\n' ' ' | sed 's/ $//'; }

# Waits until the progress bar shows $1 (up to 15 s).
wait_progress() {
  local i
  for i in $(seq 1 150); do
    drv setup-state | grep -qx "progress=$1" && return 0
    sleep 0.1
  done
  return 1
}

start_setup() {  # start_setup LANG
  start_in_locale "$1" "$SETUP"
  SETUP_PID=$PID
  drv setup-wait 20 >/dev/null || echo "setup window did not appear"
}

# Waits up to 15 s for setup to end and checks that it ended with code 0.
# (Here, not in a command substitution: only this shell can wait for it.)
check_setup_ended() {
  wait_exit "$SETUP_PID" 15 >/dev/null
  check "$1" "$EXIT_CODE" 0
}

end_setup() {  # end_setup: presses the end button, the program must end
  drv setup-press end >/dev/null
  check_setup_ended "setup ends with its end button"
}

# --- A successful installation in each language ---
install_run() {  # install_run LANG PRODUCT TITLE-START CANCEL CLOSE
  local lang=$1 product=$2 titleStart=$3 cancel=$4 close=$5
  local target="$SYSDIR/$product.scr" key="$UNINSTALL\\$product"
  wine reg delete "$key" /f >/dev/null 2>&1 || true
  # An older file in the way is replaced without a question.
  echo "an older saver" >"$target"
  # What an earlier setup killed while writing left behind: its empty
  # temporary file, and one with the start of the saver in it. Files that
  # only look alike (the same name pattern with other content, or the saver's
  # start under another name) are someone else's.
  : >"$SYSDIR/kvx7A1.tmp"
  head -c 300000 "$SAVER" >"$SYSDIR/KVXBEEF.TMP"
  echo "not setup's" >"$SYSDIR/kvx7A2.tmp"
  head -c 300000 "$SAVER" >"$SYSDIR/kvx-copy.tmp"
  start_setup "$lang"
  check "$lang: title" "$(drv setup-text 100)" "$titleStart $product"
  check "$lang: state before Start" "$(state)" "progress=0 start=enabled end=$cancel focus=start"
  drv setup-press start >/dev/null
  wait_progress 100 || echo "progress did not reach 100"
  check "$lang: no question on the way" "$(drv setup-msgbox 0 | head -1)" "no message box"
  close_shell_install_window
  check "$lang: state after Start" "$(state)" "progress=100 start=disabled end=$close focus=end"
  cmp -s "$target" "$SAVER" && same=identical || same=different
  check "$lang: $product.scr in the system directory is the built saver" "$same" identical
  check "$lang: DisplayName" "$(reg_value "$key" DisplayName)" "$product"
  check "$lang: UninstallString" "$(reg_value "$key" UninstallString)" "\"C:\\windows\\system32\\$product.scr\" /U"
  check "$lang: DisplayIcon" "$(reg_value "$key" DisplayIcon)" "C:\\windows\\system32\\$product.scr"
  check "$lang: DisplayVersion is the saver's file version" "$(reg_value "$key" DisplayVersion)" "2.1.0.248"
  check "$lang: Publisher" "$(reg_value "$key" Publisher)" "Nordquell Modellbahn-Software"
  check "$lang: the killed run's leftovers are gone, the look-alikes stay" \
    "$(cd "$SYSDIR" && ls | grep -i '^kvx' | LC_ALL=C sort | tr '\n' ' ')" "kvx-copy.tmp kvx7A2.tmp "
  rm -f "$SYSDIR/kvx-copy.tmp" "$SYSDIR/kvx7A2.tmp"
  check "$lang: a pressed disabled Start does nothing" "$(drv setup-press start)" "disabled"
  # Nor does its command (Enter asks for it): the file stays gone.
  rm -f "$target"
  drv setup-press start -force >/dev/null
  sleep 1
  [ -e "$target" ] && again=installed || again=nothing
  check "$lang: the command of a disabled Start does nothing" "$again" nothing
  end_setup
  rm -f "$target"
  wine reg delete "$key" /f >/dev/null 2>&1 || true
}

install_run en "Kestrano Vexa new 2001" "Setup for" Cancel Close
install_run de "Kestrano Vexa neu 2001" "Setup für" Abbrechen "Schließen"

# --- The system directory cannot be written: another target ---
product="Kestrano Vexa new 2001"
key="$UNINSTALL\\$product"
question="The screensaver couldn't be saved in the system directory. Do you want to choose another target?"
notice="The screensaver couldn't be installed!"
# A folder where the file should go: nothing can be written there, not even
# by root.
rm -rf "$SYSDIR/$product.scr"
mkdir "$SYSDIR/$product.scr"
mkdir -p "$scratch"
# A second target that is in use by another program.
wine "$DRIVER" setup-hold-file 'C:\kvtest\in use.scr' 120 >/dev/null 2>&1 &
holder=$!
for _ in $(seq 1 50); do [ -e "$scratch/in use.scr" ] && break; sleep 0.1; done

start_setup en
drv setup-press start >/dev/null
box=$(drv setup-msgbox 10) || true
check "failed write: the question" "$(sed -n 's/^text=//p' <<<"$box")" "$question"
check "failed write: buttons Yes and No" "$(sed -n 's/^buttons=//p' <<<"$box")" "6,7"
check "failed write: progress while asking" "$(drv setup-state | grep progress)" "progress=10"
drv setup-answer yes >/dev/null
check "save dialog preset" "$(drv setup-save-dialog 'C:\kvtest\in use.scr' | sed -n 's/^file=//p')" "$product.scr"
# The file exists: the dialog asks before it is replaced; the user agrees.
check "an existing target: the dialog asks first" "$(drv setup-save-prompt yes | sed -n 's/^buttons=//p')" "6,7"
box=$(drv setup-msgbox 10) || true
check "a chosen target that fails asks again" "$(sed -n 's/^text=//p' <<<"$box")" "$question"
drv setup-answer no >/dev/null
box=$(drv setup-msgbox 10) || true
check "No: the notice" "$(sed -n 's/^text=//p' <<<"$box")" "$notice"
check "No: an OK button only" "$(sed -n 's/^buttons=//p' <<<"$box")" "1"
drv setup-answer ok >/dev/null
sleep 0.5
check "No: Start stays enabled, progress 10" "$(state | sed 's/ focus=.*//')" "progress=10 start=enabled end=Cancel"
check "No: no uninstall entry" "$(reg_key_exists "$key")" no
check "No: the file in use is untouched" "$(stat -c %s "$scratch/in use.scr")" 0

# Start again: a cancelled save dialog ends the attempt like No.
drv setup-press start >/dev/null
drv setup-answer yes >/dev/null
drv setup-save-dialog -cancel >/dev/null
box=$(drv setup-msgbox 10) || true
check "cancelled dialog: the notice" "$(sed -n 's/^text=//p' <<<"$box")" "$notice"
drv setup-answer ok >/dev/null
sleep 0.5
check "cancelled dialog: Start stays enabled" "$(state | sed 's/ focus=.*//')" "progress=10 start=enabled end=Cancel"

# Start again: a chosen target that its uninstall could not delete again
# (a "!" in the path) is refused with the reason before anything is
# written, and the save dialog asks again.
drv setup-press start >/dev/null
drv setup-answer yes >/dev/null
drv setup-save-dialog 'C:\kvtest\a!b.scr' >/dev/null
box=$(drv setup-msgbox 10) || true
check "unreachable target: refused with the reason" "$(sed -n 's/^text=//p' <<<"$box")" \
  "The screensaver cannot be installed there: its uninstall could not delete it (the path is longer than 259 characters or holds a \"!\"). Please choose another target.  C:\kvtest\a!b.scr"
drv setup-answer ok >/dev/null
drv setup-save-dialog -cancel >/dev/null
box=$(drv setup-msgbox 10) || true
check "unreachable target: cancelled afterwards, the notice" "$(sed -n 's/^text=//p' <<<"$box")" "$notice"
drv setup-answer ok >/dev/null
check "unreachable target: nothing written" "$([ -e "$scratch/a!b.scr" ] && echo written || echo nothing)" nothing
check "unreachable target: no uninstall entry" "$(reg_key_exists "$key")" no

# Start again: the chosen target is a file of the user's. The save dialog
# asks before replacing it; No keeps the file, and the attempt ends when the
# dialog is then cancelled.
echo "the user's own text" >"$scratch/mine.scr"
drv setup-press start >/dev/null
drv setup-answer yes >/dev/null
drv setup-save-dialog 'C:\kvtest\mine.scr' >/dev/null
prompt=$(drv setup-save-prompt no) || true
echo "the save dialog's question: $(sed -n 's/^text=//p' <<<"$prompt")"
check "existing file: the save dialog asks first" "$(grep -c '^text=..*' <<<"$prompt")" 1
check "existing file: with Yes and No" "$(sed -n 's/^buttons=//p' <<<"$prompt")" "6,7"
sleep 0.5
check "existing file: No keeps the user's file" "$(cat "$scratch/mine.scr")" "the user's own text"
drv setup-save-dialog -cancel >/dev/null
box=$(drv setup-msgbox 10) || true
check "existing file: cancelled afterwards, the notice" "$(sed -n 's/^text=//p' <<<"$box")" "$notice"
drv setup-answer ok >/dev/null
sleep 0.5
check "existing file: still the user's after all" "$(cat "$scratch/mine.scr")" "the user's own text"
check "existing file: no uninstall entry" "$(reg_key_exists "$key")" no

# Start again: a target with blanks in its path that works.
drv setup-press start >/dev/null
drv setup-answer yes >/dev/null
drv setup-save-dialog 'C:\kvtest\my saver.scr' >/dev/null
wait_progress 100 || echo "progress did not reach 100"
cmp -s "$scratch/my saver.scr" "$SAVER" && same=identical || same=different
check "chosen target: the built saver" "$same" identical
check "chosen target: UninstallString keeps the path one argument" \
  "$(reg_value "$key" UninstallString)" '"C:\kvtest\my saver.scr" /U'
close_shell_install_window
check "chosen target: state" "$(state)" "progress=100 start=disabled end=Close focus=end"
end_setup
kill "$holder" 2>/dev/null || true; holder=""
rmdir "$SYSDIR/$product.scr"
wine reg delete "$key" /f >/dev/null 2>&1 || true

# --- The read-me ---
# The carried read-me is the repository's text in Windows-1252 with CR LF.
check "read-me: every line ends in CR LF" "$(grep -c $'\r$' "$README_1252")" "$(wc -l <"$README_1252")"
# The repository's text names the version by placeholders: 2.1.0.248 reads
# "Version 2.1 (Build 248)".
IFS=. read -r v_major v_minor _ v_build <"$KV_BUILD/version.txt"
check "read-me: Windows-1252 of the repository text, with the version" \
  "$(iconv -f WINDOWS-1252 -t UTF-8 "$README_1252" | tr -d '\r' |
     cmp -s - <(sed -e "s/@KV_VERSION@/$v_major.$v_minor/g" -e "s/@KV_BUILD@/$v_build/g" "$KV_SOURCE/setup/resources/readme.txt") &&
     echo same)" same
check "read-me: names the version" "$(iconv -f WINDOWS-1252 -t UTF-8 "$README_1252" | grep -c "Version $v_major.$v_minor (Build $v_build)")" 1
tempdir=$(winepath -u "$(drv setup-temp-dir)")
for lang in en de; do
  [ $lang = en ] && copy="$tempdir/Kestrano Vexa new 2001.txt" || copy="$tempdir/Kestrano Vexa neu 2001.txt"
  rm -f "$copy"
  start_setup $lang
  for press in 1 2; do  # a second press writes the copy again
    [ $press = 2 ] && echo "changed" >"$copy"
    drv setup-press info >/dev/null
    for _ in $(seq 1 50); do cmp -s "$copy" "$README_1252" && break; sleep 0.1; done
    cmp -s "$copy" "$README_1252" && same=identical || same=different
    check "$lang: Info writes the read-me copy (press $press)" "$same" identical
  done
  # The viewer the shell opened, if any, is not ours to keep.
  sleep 1
  drv setup-close-windows Notepad >/dev/null
  if [ $lang = en ]; then
    end_setup
  else
    # The window's close box goes the same way as the end button.
    drv setup-close-windows KestranoSetupForm >/dev/null
    check_setup_ended "de: setup ends when its window is closed"
  fi
  [ -e "$copy" ] && left=present || left=removed
  check "$lang: closing removes the read-me copy" "$left" removed
done

# A read-me copy that cannot be written (a folder stands in its place): an
# error names the file, and setup goes on.
copy="$tempdir/Kestrano Vexa new 2001.txt"
rm -rf "$copy"
mkdir "$copy"
start_setup en
drv setup-press info >/dev/null
box=$(drv setup-msgbox 10) || true
check "read-me copy refused: the error names the file" "$(sed -n 's/^text=//p' <<<"$box")" \
  "The file $(drv setup-temp-dir)Kestrano Vexa new 2001.txt couldn't be installed."
drv setup-answer ok >/dev/null
end_setup
rmdir "$copy"

finish
