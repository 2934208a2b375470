#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The browser build's tests: the wasm headless runner's traces under node, online between
# pages, then the game's page in Chromium (skipped with one line where Chromium cannot start).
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

# Online between pages: on this machine, then (as root, where namespaces may be made) from two
# homes through NATs, TURN and a bad link. Each skips (77) with one line where it cannot run.
online_step() {
  local what=$1 seconds=$2 status=0
  shift 2
  timeout "$seconds" "$@" || status=$?
  case $status in
    0 | 77) ;;
    *) echo "FAIL: $what" >&2; exit 1 ;;
  esac
}
online_step "online between pages (see $work/online)" 400 "$here/online_test.sh" "$web" \
  "$native/tools/headless/puffin-volley-headless" "$work/online"
online_step "the game's window online with a page (see $work/desktop-window)" 200 \
  "$here/desktop_window_test.sh" "$web/site" "$native/src/app/puffin-volley" \
  "$work/desktop-window"
online_step "online between pages in two homes (see $work/netns-online)" 500 \
  "$here/netns_online_test.sh" "$web" "$native" "$work/netns-online"

status=0
timeout 600 node "$here/browser_test.mjs" "$web/site" "$work/browser" || status=$?
case $status in
  0)
    # The game recorded in the page is a replay both runners play alike, to its match.
    replay=$work/browser/recorded.pvr
    "$native/tools/headless/puffin-volley-headless" --replay "$replay" --title-fields --hash \
      >"$work/browser/replay_native.txt"
    "$work/runner/puffin-volley-headless-wasm" --replay "$replay" --title-fields --hash \
      >"$work/browser/replay_wasm.txt"
    cmp -s "$work/browser/replay_native.txt" "$work/browser/replay_wasm.txt" ||
      { echo "FAIL: the page's replay plays differently in the two runners" >&2; exit 1; }
    awk '$2 != -1 { found = 1 } END { exit !found }' "$work/browser/replay_native.txt" ||
      { echo "FAIL: the page's replay never leaves the title" >&2; exit 1; }
    echo "ok: the game in Chromium (screenshots in $work/browser)"
    ;;
  77) ;;  # the test said why it skipped
  *) echo "FAIL: the game in Chromium (screenshots in $work/browser)" >&2; exit 1 ;;
esac

# The touch controls on a phone, a tablet and a desktop; their games' replays go through both
# runners.
status=0
timeout 240 node "$here/touch_test.mjs" "$web/site" "$work/touch" \
  "$native/tools/headless/puffin-volley-headless" "$work/runner/puffin-volley-headless-wasm" ||
  status=$?
case $status in
  0) echo "ok: the touch controls in Chromium (screenshots in $work/touch)" ;;
  77) ;;
  *) echo "FAIL: the touch controls in Chromium (screenshots in $work/touch)" >&2; exit 1 ;;
esac
