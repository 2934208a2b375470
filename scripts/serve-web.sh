#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Serves the browser build for development: scripts/serve-web.sh [SITE_DIR] [PORT], then open
# http://localhost:8000/ (SITE_DIR defaults to build/web/site). The game runs on a worker with
# threads, which browsers allow only on a page that isolates itself from other sites, so every
# answer carries the two headers that ask for it; a static host must send the same two.
# With --online first, online play's services (scripts/serve-online.sh) run beside it until it
# stops.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
run='exec'
if [ "${1:-}" = --online ]; then
  shift
  "$root/scripts/serve-online.sh" &
  online=$!
  trap 'kill "$online" 2>/dev/null; wait "$online" 2>/dev/null' EXIT
  trap 'exit 0' INT TERM
  run='command'
fi
site=${1:-$root/build/web/site}
port=${2:-8000}
[ -f "$site/index.html" ] || {
  echo "serve-web.sh: no $site/index.html: cmake --preset web && cmake --build --preset web" >&2
  exit 2
}
"$run" python3 - "$site" "$port" <<'PY'
import functools, http.server, sys

class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript'}

    def end_headers(self):
        self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
        self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        self.send_header('Cache-Control', 'no-cache')
        super().end_headers()

    def log_message(self, *args):
        pass

site, port = sys.argv[1], int(sys.argv[2])
server = http.server.ThreadingHTTPServer(('127.0.0.1', port),
                                         functools.partial(Handler, directory=site))
print(f'serving {site} on http://127.0.0.1:{server.server_address[1]}/', flush=True)
server.serve_forever()
PY
