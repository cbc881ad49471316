#!/usr/bin/env bash
# The round trip: setup installs the saver, the installed file runs as a
# saver, and its uninstall entry, answered with Yes, removes the file, the
# settings and the entry again and says so.
. "${KV_SOURCE:?}/tests/wine/lib.sh" || exit 1

product="Kestrano Vexa new 2001"
installed="C:\\windows\\system32\\$product.scr"
target="$SYSDIR/$product.scr"
key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
settings='HKCU\Software\Nordquell\Kestrano\Vexa2001'
en() { LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 "$@"; }

# "ended" when process $1 has ended within $2 seconds, whatever its exit
# code; "running" otherwise.
ended() {
  wait_exit "$1" "$2" >/dev/null
  [ "$EXIT_CODE" = running ] && echo running || echo ended
}

rm -f "$target"
wine reg delete "$key" /f >/dev/null 2>&1 || true

# Install.
start_in_locale en "$BIN/setup.exe"
setup_pid=$PID
drv setup-wait 20 >/dev/null
drv setup-press start >/dev/null
for _ in $(seq 1 150); do drv setup-state | grep -qx 'progress=100' && break; sleep 0.1; done
# The installed file is in use while the window the shell opened on it is open.
close_shell_install_window
drv setup-press end >/dev/null
check "setup ended" "$(ended "$setup_pid" 15)" ended
cmp -s "$target" "$SAVER" && same=identical || same=different
check "installed file is the built saver" "$same" identical
uninstall=$(reg_value "$key" UninstallString)
check "uninstall string" "$uninstall" "\"$installed\" /U"

# Settings of the installed saver, which the uninstall must take away.
wine reg add "$settings\\View" /v "Show Train" /t REG_DWORD /d 1 /f >/dev/null 2>&1
check "settings are there before the uninstall" "$(reg_key_exists "$settings")" yes

# The installed file runs as the saver.
start_in_locale en "$target" /s
saver_pid=$PID
check "the installed saver shows its window" "$(drv setup-window-of "$installed" 20 -close)" window
if [ "$(ended "$saver_pid" 15)" != ended ]; then
  echo "saver did not close; stopping it"
  kill "$saver_pid" 2>/dev/null || true
fi

# The uninstall entry's command, answered with Yes.
en drv setup-run "$uninstall" >/dev/null
check "the uninstall asks" "$(en drv setup-dialog-answer Confirmation yes 20)" \
  "text=Do you really want to remove Kestrano VEXA new 2001 from your computer?"
# The closing message says what went; the file goes once it is closed.
said=$(en drv setup-dialog-answer 'Kestrano VEXA new 2001' ok 20) || true
check "the closing message says the file goes" \
  "$(grep -cF "The program file is deleted as soon as this message is closed." <<<"$said")" 1
for _ in $(seq 1 300); do [ -e "$target" ] || break; sleep 0.1; done
[ -e "$target" ] && left=present || left=removed
check "the installed file is removed" "$left" removed
check "the uninstall entry is removed" "$(reg_key_exists "$key")" no
check "the settings are removed" "$(reg_key_exists "$settings")" no

rm -f "$target"
finish
