#!/usr/bin/env bash
# Start-up of the screen saver: the do-nothing run mode, the version resource,
# and the settings as the saver's own registry code writes and reads them.
. "$KV_SOURCE/tests/wine/lib.sh"

# /i with a handle: ends at once, exit code 0, no window at any time.
out=$(drv run-watch --timeout 20000 "$(winepath -w "$SAVER")" /i 5)
check "/i 5 ends with exit code 0" "$(grep '^exit' <<<"$out")" "exit 0"
check "/i 5 opens no window" "$(grep '^windows' <<<"$out")" "windows 0"

# Preview and password change need a window handle; without one (or with
# one that does not convert) the program ends at once as well.
for args in "/p" "/a" "/p -5" "/p 4294967296" "/P:abc"; do
  # shellcheck disable=SC2086
  out=$(drv run-watch --timeout 20000 "$(winepath -w "$SAVER")" $args)
  check "$args ends at once without a window" "$(grep -E '^(exit|windows)' <<<"$out" | tr '\n' ' ')" "exit 0 windows 0 "
done

# Saver mode gives the foreground back to the window that had it at start,
# not to whichever window is next in the z-order.
start_host 300 200 "Daneben" --x 400
other=$HOST
other_pid=$HOST_PID
start_host 300 200 "Vordergrund"
wine "$SAVER" /s >/dev/null 2>&1 </dev/null &
saver_pid=$!
saver_win=$(drv find-window --caption 'Kestrano VEXA 2001' --visible --timeout 15000) || saver_win=none
sleep 1
check "the saver takes the foreground" "$(drv foreground)" "$saver_win"
drv raise "$other" >/dev/null || true
drv key SPACE >/dev/null || true
wait_exit "$saver_pid" 15 >/dev/null
check "/s ends with exit code 0 after a key" "$EXIT_CODE" "0"
[ "$EXIT_CODE" != running ] || kill "$saver_pid" 2>/dev/null || true
check "foreground back to the window that had it" "$(drv foreground)" "$HOST"
drv post "$HOST" WM_CLOSE >/dev/null || true
drv post "$other" WM_CLOSE >/dev/null || true
wait_exit "$HOST_PID" 10 >/dev/null
wait_exit "$other_pid" 10 >/dev/null

# The version resource of the real program, read as the saver reads it;
# a program without one gives "?".
check "version text of the saver" "$(drv version-text "$(winepath -w "$SAVER")")" "2.10 248"
expected_info=$(cat <<'EOT'
file 2.1.0.248
product 2.1.0.248
flagsmask 0x3F
flags 0x03
os 0x00000004
type 0x1
translation 040704E4
FileDescription=Bildschirmschoner Kestrano Vexa 2001
FileVersion=2.1.0.248
OriginalFilename=Kestrano Vexa.scr
ProductName=Kestrano Vexa 2001 - Bildschirmschoner
ProductVersion=2
LegalTrademarks=
EOT
)
info=$(drv version-info "$(winepath -w "$SAVER")")
check "version resource" "$(grep -E '^(file|product|flagsmask|flags|os|type|translation) |^(FileDescription|FileVersion|OriginalFilename|ProductName|ProductVersion|LegalTrademarks)=' <<<"$info" | sort)" "$(sort <<<"$expected_info")"
check "maker's details present" "$(grep -cE '^(CompanyName|LegalCopyright|InternalName|Comments)=.+' <<<"$info")" "4"
check "no version resource" "$(drv version-text "$(winepath -w "$DRIVER")")" "? ?"

# Settings through the saver's registry code (the probe links the same
# sources and carries the saver's version resource).
PROBE=$BIN/settings_probe.exe
ROOT='HKCU\Software\Nordquell\Kestrano\Vexa2001'
probe() {  # probe LANG ARGS...: prints the probe's stdout, then "stderr:" and its stderr, then "rc=N"
  local lang=$1 rc=0
  shift
  LC_ALL=$lang LANG=$lang wine "$PROBE" "$@" >"$KV_BUILD/probe.out" 2>"$KV_BUILD/probe.err" </dev/null || rc=$?
  tr -d '\r' <"$KV_BUILD/probe.out"
  echo "stderr:$(tr -d '\r' <"$KV_BUILD/probe.err")"
  echo "rc=$rc"
}
field() { grep "^$1 " <<<"$2" | cut -d' ' -f2-; }

drv reg-delete-key "$ROOT" >/dev/null || true
out=$(probe de_DE.UTF-8 load)
check "German locale gives German" "$(field Language "$out")" "German"
check "defaults without a key" \
  "$(grep -E '^(TrainType|TrackMethod|ShowLogo|ShowTrain|SpeedTrainMove|SpeedFadeLogo|PauseShowLogo|PauseDarkness|Company)' <<<"$out" | tr '\n' ' ')" \
  "PauseShowLogo 2 SpeedFadeLogo 4 PauseDarkness 1 SpeedTrainMove 4 TrainType 3 TrackMethod 1 ShowLogo 0 CompanyLinara 1 CompanyH0mD 1 CompanyH0mCH 1 ShowTrain 1 "
check "load alone writes nothing" "$(drv reg-exists "$ROOT"; echo $?)" "1"
out=$(probe en_US.UTF-8 load)
check "English locale gives English" "$(field Language "$out")" "English"

# A save writes exactly these values with these types (wine's own reg tool
# reads them back).
out=$(probe de_DE.UTF-8 set CompanyH0mD=0 SpeedTrainMove=6 TrainType=0)
check "save succeeds quietly" "$(tail -n 2 <<<"$out" | tr '\n' ' ')" "stderr: rc=0 "
wine reg query "$ROOT" /s </dev/null >"$KV_BUILD/reg.txt" 2>/dev/null || true
actual=$(tr -d '\r' <"$KV_BUILD/reg.txt" | awk '
  /^HKEY_/ { key = $0; sub(/^HKEY_CURRENT_USER\\Software\\Nordquell\\Kestrano\\Vexa2001\\?/, "", key); next }
  /^    / { line = substr($0, 5); split(line, f, "    "); print (key == "" ? "." : key) "|" f[1] "|" f[2] "|" f[3] }' | sort)
expected=$(sort <<'EOT'
.|Author|REG_SZ|Arne Velsmann
.|SaverVersion|REG_SZ|2.10.248
Companies|H0m CH|REG_DWORD|0x1
Companies|H0m D|REG_DWORD|0x0
Companies|Linara|REG_DWORD|0x1
Timing|Pause Darkness|REG_DWORD|0x1
Timing|Pause ShowLogo|REG_DWORD|0x2
Timing|Speed FadeLogo|REG_DWORD|0x4
Timing|Speed TrainMove|REG_DWORD|0x6
View|Clear Screen|REG_DWORD|0x1
View|Fade In|REG_DWORD|0x0
View|Monitors|REG_DWORD|0x0
View|Pixel Size|REG_DWORD|0x0
View|Show Company|REG_DWORD|0x0
View|Show Logo|REG_DWORD|0x0
View|Show Train|REG_DWORD|0x1
View|Track Method|REG_DWORD|0x1
View|Traintype|REG_DWORD|0x0
EOT
)
check "saved values, names and types" "$actual" "$expected"

# Stored values as the load reads them: a too-high speed is lowered, a
# Boolean 5 is true and is written back as 1, and values of the wrong type
# keep their defaults without any error.
drv reg-write "$ROOT\\Timing" 'Speed TrainMove' REG_DWORD 9 >/dev/null
drv reg-write "$ROOT\\View" 'Show Logo' REG_DWORD 5 >/dev/null
drv reg-write "$ROOT\\Timing" 'Pause Darkness' REG_SZ 3 >/dev/null
drv reg-write "$ROOT\\View" 'Traintype' REG_SZ 'fest' >/dev/null
drv reg-write "$ROOT\\Companies" 'H0m D' REG_BINARY 01000000 >/dev/null
out=$(probe en_US.UTF-8 load)
check "speed 9 reads as 6" "$(field SpeedTrainMove "$out")" "6"
check "Boolean 5 reads as true" "$(field ShowLogo "$out")" "1"
check "string where a number belongs keeps the default" \
  "$(field PauseDarkness "$out") $(field TrainType "$out") $(field CompanyH0mD "$out")" "1 3 1"
check "wrong types load quietly" "$(tail -n 2 <<<"$out" | tr '\n' ' ')" "stderr: rc=0 "
probe en_US.UTF-8 save >/dev/null
check "Boolean 5 written back as 1" "$(drv reg-read "$ROOT\\View" 'Show Logo')" "REG_DWORD 0x1"
check "wrong type replaced by a number" "$(drv reg-read "$ROOT\\View" Traintype)" "REG_DWORD 0x3"

drv reg-delete-key "$ROOT" >/dev/null
finish
