#!/usr/bin/env bash
# TResourceExport under Wine: codes, events, letter case, replacing, and the
# old file surviving a short write, a refused replace and an uncreatable file.
. "${KV_SOURCE:?}/tests/wine/lib.sh" || exit 1

scratch=$WINEPREFIX/drive_c/kv-export-check
rm -rf "$scratch"
mkdir -p "$scratch"
# The answer goes through a file: a pipe may be held open by Wine's
# background processes.
log=$(mktemp "${TMPDIR:-/tmp}/kvexport.XXXXXX")
wine "$BIN/export_check.exe" 'C:\kv-export-check' >"$log" 2>/dev/null </dev/null && rc=0 || rc=$?
out=$(tr -d '\r' <"$log")
rm -f "$log"
echo "$out"
check "export_check passed" "$rc" 0
check "export_check ran its checks" "$(grep -c '^ok: ' <<<"$out")" 42
rm -rf "$scratch"
finish
