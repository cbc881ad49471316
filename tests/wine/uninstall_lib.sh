# Shared by the uninstall's Wine tests (sourced after lib.sh and
# saver_lib.sh): the registry keys they look at, the batch files in the
# temporary folder, and running /u to its closing message.
UNINSTALL='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
DESKTOP='HKCU\Control Panel\Desktop'
DRIVE_C=$WINEPREFIX/drive_c
wine cmd /c 'echo %TEMP%' >"$KV_BUILD/temp.txt" 2>/dev/null </dev/null
TEMP_WIN=$(tr -d '\r\n' <"$KV_BUILD/temp.txt")
TEMP_DIR=$(unixpath "$TEMP_WIN")
batch_files() { find "$TEMP_DIR" -maxdepth 1 -iname 'KS*.bat' | wc -l; }

prepare_registry() {
  drv reg-delete-key "$UNINSTALL\\Kestrano VEXA new 2001" >/dev/null || true
  drv reg-delete-key "$UNINSTALL\\Kestrano VEXA neu 2001" >/dev/null || true
  drv reg-write "$SETTINGS\\Timing" "Pause Darkness" REG_DWORD 3 >/dev/null
  drv reg-write 'HKCU\Software\Nordquell\Kestrano' Keep REG_DWORD 1 >/dev/null
  drv reg-write "$UNINSTALL\\Kestrano VEXA new 2001" DisplayName REG_SZ "Kestrano VEXA new 2001" >/dev/null
  drv reg-write "$UNINSTALL\\Kestrano VEXA neu 2001" DisplayName REG_SZ "Kestrano VEXA neu 2001" >/dev/null
}
exists() { drv reg-exists "$1" >/dev/null && echo yes || echo no; }
state() {  # settings / new entry / neu entry / parent, yes or no each
  echo "settings $(exists "$SETTINGS") new $(exists "$UNINSTALL\\Kestrano VEXA new 2001")" \
    "neu $(exists "$UNINSTALL\\Kestrano VEXA neu 2001") parent $(exists 'HKCU\Software\Nordquell\Kestrano')"
}
# wait_gone_file PATH SECONDS: echoes "gone" or "there".
wait_gone_file() {
  for _ in $(seq 1 $(($2 * 10))); do
    [ -e "$1" ] || { echo gone; return; }
    sleep 0.1
  done
  echo there
}
# wait_batches_back SECONDS: waits until the batch files in the temp folder
# are those from before (the batch file has deleted itself, its last act).
wait_batches_back() {
  local deadline=$((SECONDS + $1))
  while [ "$(batch_files)" != "$batches_before" ] && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
}
# The closing message (caption: the product name in the language LANG):
# sets REPORT to its text and closes it.
report() {
  local caption note
  [ "$1" = de ] && caption='Kestrano VEXA neu 2001' || caption='Kestrano VEXA new 2001'
  note=$(drv find-window --caption "$caption" --visible --timeout 10000) || note=""
  REPORT=""
  [ -n "$note" ] && REPORT=$(drv list-windows --parent "$note" --class Static | tr '\n' ' ')
  [ -n "$note" ] && drv press-button "$note" 1 >/dev/null
  [ -n "$note" ]
}
# answer LANG TITLE BUTTON WINDOWS_PROGRAM: runs /u, answers the question
# and, after a Yes, closes the closing message (its text in REPORT).
answer() {
  start_in_locale "$1" "$4" /u
  box=$(drv find-window --caption "$2" --visible --timeout 15000) || box=""
  check "$1: the question comes with the title '$2'" "$([ -n "$box" ] && echo yes)" "yes"
  [ -n "$box" ] && drv press-button "$box" "$3" >/dev/null
  REPORT=""
  if [ "$3" = 6 ]; then
    report "$1" || echo "no closing message"
  fi
  wait_exit "$PID" 10 >/dev/null
  check "$1: the program ends with exit code 0" "$EXIT_CODE" "0"
}
has() { grep -qF "$2" <<<"$1" && echo yes || echo "no: $1"; }

