#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The headless runner built to WebAssembly plays, under node, exactly the game the native one
# does: a demonstration (diffed with the native runner's), then the golden traces: a run from
# start-up with the title fields and hashes, a scripted one-player match and a committed replay.
#   runner_test.sh WEB_BUILD_DIR NATIVE_RUNNER WORKDIR
set -euo pipefail
web=$1
native=$2
work=$3
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../..
mkdir -p "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

script=$web/tools/headless/puffin-volley-headless.js
[ -f "$script" ] || fail "no $script: build the web preset first"
wasm_runner=$work/puffin-volley-headless-wasm
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$root/scripts/node-wasm.sh" "$script" >"$wasm_runner"
chmod +x "$wasm_runner"

"$native" --frames 900 --single-match --hash >"$work/demo_native.txt"
"$wasm_runner" --frames 900 --single-match --hash >"$work/demo_wasm.txt"
[ -s "$work/demo_wasm.txt" ] || fail "the wasm runner printed nothing"
if ! diff -u "$work/demo_native.txt" "$work/demo_wasm.txt" >"$work/demo.diff"; then
  head -n 20 "$work/demo.diff" >&2
  fail "the wasm demonstration differs from the native one"
fi

"$root/tests/tools/runner_test.sh" golden "$wasm_runner" "$work/golden" >/dev/null ||
  fail "the wasm runner's traces differ from the golden ones"
echo "ok: the wasm runner plays the native game"
