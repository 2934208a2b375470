#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Serves the browser build for development: scripts/serve-web.sh [SITE_DIR] [PORT], then open
# http://localhost:8000/ (SITE_DIR defaults to build/web/site). The game runs on a worker with
# threads, which browsers allow only on a page that isolates itself from other sites, so every
# answer carries the two headers that ask for it; a static host must send the same two. Each
# file goes out as the build's brotli or gzip copy of it (FILE.br, FILE.gz) when the browser
# takes that, with the file's own type; README says what a static host sends. With --online
# first, online play's services (scripts/serve-online.sh) run beside it until it stops.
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
import functools, http.server, os, sys

class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript',
                      '.webmanifest': 'application/manifest+json', '.sf3': 'application/octet-stream'}

    # The precompressed copy the browser accepts, if the build made one, answered as the file
    # itself would be (its type, its date for a browser that asks whether it changed).
    encodings = (('br', '.br'), ('gzip', '.gz'))
    suffix = ''

    def send_head(self):
        self.suffix = ''
        path, _, query = self.path.partition('?')
        if path.endswith('/'):
            path += 'index.html'
        plain = super().translate_path(path)
        accepted = [e.split(';')[0].strip() for e in self.headers.get('Accept-Encoding', '').split(',')]
        for encoding, suffix in self.encodings:
            if encoding in accepted and os.path.isfile(plain + suffix):
                self.path, self.suffix = path + ('?' + query if query else ''), suffix
                break
        return super().send_head()

    def translate_path(self, path):
        return super().translate_path(path) + self.suffix

    def guess_type(self, path):
        return super().guess_type(path[:len(path) - len(self.suffix)] if self.suffix else path)

    def end_headers(self):
        if self.suffix:
            self.send_header('Content-Encoding', dict((s, e) for e, s in self.encodings)[self.suffix])
        self.send_header('Vary', 'Accept-Encoding')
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
