#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Serves the browser build for development: scripts/serve-web.sh [SITE_DIR] [PORT], then open
# http://localhost:8000/ (SITE_DIR defaults to build/web/site). The game runs on a worker with
# threads, which browsers allow only on a page that isolates itself from other sites, so every
# answer carries the two headers that ask for it; a static host must send the same two. Each
# file goes out as the build's brotli or gzip copy of it (FILE.br, FILE.gz) when the browser
# takes that, with the file's own type; README says what a static host sends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
site=${1:-$root/build/web/site}
port=${2:-8000}
[ -f "$site/index.html" ] || {
  echo "serve-web.sh: no $site/index.html: cmake --preset web && cmake --build --preset web" >&2
  exit 2
}
exec python3 - "$site" "$port" <<'PY'
import functools, http.server, os, sys

class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript',
                      '.webmanifest': 'application/manifest+json', '.sf3': 'application/octet-stream'}

    # The precompressed copy the browser accepts, if the build made one.
    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        accepted = self.headers.get('Accept-Encoding', '')
        for encoding, suffix in (('br', '.br'), ('gzip', '.gz')):
            if encoding in accepted and os.path.isfile(path + suffix):
                try:
                    f = open(path + suffix, 'rb')
                except OSError:
                    break
                self.send_response(200)
                self.send_header('Content-Type', self.guess_type(path))
                self.send_header('Content-Encoding', encoding)
                self.send_header('Content-Length', str(os.fstat(f.fileno()).st_size))
                self.send_header('Vary', 'Accept-Encoding')
                self.end_headers()
                return f
        return super().send_head()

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
