#!/usr/bin/env bash
# The test driver's general commands, each checked against what Windows
# (Wine) reports through another route.
. "$KV_SOURCE/tests/wine/lib.sh"

# Registry: round trip, the exact type-and-data text, missing values, and
# agreement with Wine's own reg tool.
key='HKCU\Software\KvDriverCheck'
drv reg-delete-key "$key" >/dev/null || true
drv reg-write "$key" Zahl REG_DWORD 0x1 >/dev/null
drv reg-write "$key" 'Mit Leerzeichen' REG_DWORD 4294967295 >/dev/null
drv reg-write "$key\\Unter" Text REG_SZ 'Grüße aus 2.10' >/dev/null
check "dword reads back" "$(drv reg-read "$key" Zahl)" "REG_DWORD 0x1"
check "dword with spaces in its name" "$(drv reg-read "$key" 'Mit Leerzeichen')" "REG_DWORD 0xffffffff"
check "string reads back" "$(drv reg-read "$key\\Unter" Text)" "REG_SZ Grüße aus 2.10"
check "missing value" "$(drv reg-read "$key" Fehlt; echo "rc=$?")" "$(printf 'no value\nrc=1')"
wine reg query "$key" /v Zahl </dev/null >"$KV_BUILD/reg.txt" 2>/dev/null || true
check "wine reg agrees" "$(tr -d '\r' <"$KV_BUILD/reg.txt" | grep -c '^    Zahl    REG_DWORD    0x1$')" "1"
drv reg-delete "$key" Zahl
check "deleted value is gone" "$(drv reg-read "$key" Zahl)" "no value"
drv reg-delete-key "$key"
check "deleted key is gone" "$(drv reg-exists "$key\\Unter"; echo $?)" "1"
check "HKLM readable" "$(drv reg-exists 'HKLM\Software'; echo $?)" "0"

# Host window: exact client size, caption, colour, input reaching it.
start_host 200 100 "Gastfenster Ü" --background 0x123456 --log-input --x 100 --y 100
check "find by caption" "$(drv find-window --caption 'Gastfenster Ü' --timeout 2000)" "$HOST"
check "find by class" "$(drv find-window --class KvDriverHost --visible)" "$HOST"
check "find nothing" "$(drv find-window --class KvNoSuchClass --timeout 200; echo $?)" "1"
info=$(drv window-info "$HOST")
client=$(grep '^client ' <<<"$info" | cut -d' ' -f2-)
read -r cl ct cr cb <<<"$client"
check "client size" "$((cr - cl))x$((cb - ct))" "200x100"
check "visible" "$(grep '^visible ' <<<"$info")" "visible 1"
check "caption" "$(grep '^caption ' <<<"$info")" "caption Gastfenster Ü"
check "foreground" "$(drv foreground)" "$HOST"
check "pixel colour" "$(drv pixel $((cl + 10)) $((ct + 10)))" "0x123456"
summary=$(drv client-summary "$HOST")
check "client summary" "$(grep -E '^(nonblack|bbox|colors)' <<<"$summary" | tr '\n' ';')" \
  "nonblack 20000;bbox $cl $ct $cr $cb;colors 1;"
check "black screen corner" "$(drv screen-summary 0 0 50 50 | head -2 | tr '\n' ';')" "nonblack 0;bbox none;"

drv mouse-move $((cl + 20)) $((ct + 30))
check "cursor follows" "$(drv cursor | cut -d' ' -f1-2)" "$((cl + 20)) $((ct + 30))"
drv click $((cl + 5)) $((ct + 6))
drv key ESC
drv key --post "$HOST" A
sleep 0.3
check "click arrives" "$(grep -c '^lbuttondown 5 6$' "$HOST_OUT")" "1"
check "sent key arrives" "$(grep -c '^keydown 0x1B$' "$HOST_OUT")" "1"
check "posted key arrives" "$(grep -c '^keyup 0x41$' "$HOST_OUT")" "1"
check "send answers" "$(drv send "$HOST" WM_GETTEXTLENGTH)" "13"

check "still there" "$(drv wait-gone "$HOST" --timeout 200; echo $?)" "$(printf 'still there\n1')"
drv post "$HOST" WM_CLOSE
check "closed window gone" "$(drv wait-gone "$HOST" --timeout 5000; echo $?)" "0"
wait_exit "$HOST_PID" 10 >/dev/null
check "host ends" "$EXIT_CODE" "0"

# Hiding and destruction on a timer and on a file.
start_host 60 40 --popup --hide-after 300
check "popup client is the window" "$(drv window-info "$HOST" | grep -E '^(rect|client)' | cut -d' ' -f2- | uniq | wc -l)" "1"
check "hides itself" "$(drv wait-gone "$HOST" --visible --timeout 5000; echo $?)" "0"
check "hidden, not destroyed" "$(drv window-info "$HOST" | grep '^visible')" "visible 0"
flag=$KV_BUILD/host-flag
rm -f "$flag"
drv post "$HOST" WM_CLOSE
wait_exit "$HOST_PID" 10 >/dev/null
start_host 60 40 --destroy-on-file "$(winepath -w "$flag" 2>/dev/null)"
touch "$flag"
check "destroyed on file" "$(drv wait-gone "$HOST" --timeout 5000; echo $?)" "0"
wait_exit "$HOST_PID" 10 >/dev/null
check "host ends after file" "$EXIT_CODE" "0"
rm -f "$flag"

finish
