#!/usr/bin/env bash
# The GDI canvas on a real window draws the same pixels as the in-memory
# canvas for one sequence of every operation (stretched copies may pick a
# neighbouring source pixel), and frees every GDI object it made.
. "$KV_SOURCE/tests/wine/lib.sh"

out=$(wine "$BIN/kvcanvas.exe" 2>/dev/null | tr -d '\r') && status=0 || status=$?
echo "$out"
check "kvcanvas exit code" "$status" 0
check "no differences outside stretched copies" "$(echo "$out" | grep -c '^differences outside stretched copies: 0$')" 1
check "stretched copies within tolerance" "$(echo "$out" | grep -c ' 0 beyond a neighbouring source pixel$')" 1
check "no GDI object left" "$(echo "$out" | grep -c ', 0 after$')" 1
finish
