#!/usr/bin/env bash
# Builds the web page and serves it on this machine only, at the address it
# prints, with the module compressed (the page's own serve.py); Ctrl+C ends
# it. The page (build/web/page/) works from any static web server as well.
#   scripts/serve-web.sh [PORT]     (default 8080)
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8080}
[[ "$port" =~ ^[0-9]{1,5}$ ]] || { echo "serve-web: the port is a number, not '$port'" >&2; exit 2; }
cmake --preset web >/dev/null
cmake --build --preset web
exec python3 build/web/page/serve.py --port "$port" build/web/page
