#!/usr/bin/env bash
# The browser build's tests: the wasm headless runner's traces under node, then the game's
# page in Chromium (skipped with one line where Chromium cannot start).
#   web_test.sh WEB_BUILD_DIR NATIVE_BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
web=$(cd "$1" && pwd)
native=$(cd "$2" && pwd)
work=$web/tests
mkdir -p "$work"

[ -d "$here/node_modules/playwright-core" ] ||
  (cd "$here" && npm ci --no-audit --no-fund >/dev/null)

timeout 300 "$here/runner_test.sh" "$web" "$native/tools/headless/puffin-volley-headless" \
  "$work/runner"

status=0
timeout 240 node "$here/browser_test.mjs" "$web/site" "$work/browser" || status=$?
case $status in
  0) echo "ok: the game in Chromium (screenshots in $work/browser)" ;;
  77) ;;  # the test said why it skipped
  *) echo "FAIL: the game in Chromium (screenshots in $work/browser)" >&2; exit 1 ;;
esac
