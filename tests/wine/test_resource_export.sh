#!/usr/bin/env bash
# TResourceExport under Wine: codes, events, letter case, replacing, and the
# old file surviving a short write, a refused replace and an uncreatable file.
. "${KV_SOURCE:?}/tests/wine/lib.sh" || exit 1

scratch=$WINEPREFIX/drive_c/kv-export-check
rm -rf "$scratch"
mkdir -p "$scratch"
out=$(wine "$BIN/export_check.exe" 'C:\kv-export-check' 2>/dev/null | tr -d '\r') && rc=0 || rc=$?
echo "$out"
check "export_check passed" "$rc" 0
check "export_check ran its checks" "$(grep -c '^ok: ' <<<"$out")" 42
rm -rf "$scratch"
finish
