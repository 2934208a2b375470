#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Online between two Chromium pages on this machine, through the meeting service and a data
# channel: the headless runner's page as host and joiner plays a match to 5 points, both print
# the lines one machine prints for the same inputs, and the host's recording replays offline to
# them; then the game's own page meets, plays and rides out a closed channel (online_game_test).
# The meeting service alone against hostile pages is meetings_test.mjs.
#   online_test.sh WEB_BUILD_DIR NATIVE_RUNNER WORKDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../..
site=$(cd "$1/site" && pwd)
native=$2
work=$3
mkdir -p "$work"
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# wait_line FILE PATTERN: the first match of PATTERN in FILE once it is there (10 s at most).
wait_line() {
  local i
  for ((i = 0; i < 100; ++i)); do
    grep -o -m 1 -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

[ -d "$root/web/signal/node_modules/ws" ] ||
  (cd "$root/web/signal" && npm ci --no-audit --no-fund >/dev/null)
timeout 60 node "$here/meetings_test.mjs" >"$work/meetings.txt" ||
  { cat "$work/meetings.txt" >&2; fail "the meeting service against hostile pages"; }

"$root/scripts/serve-web.sh" "$site" 0 >"$work/web.log" 2>&1 &
pids+=($!)
node "$root/web/signal/server.mjs" --port 0 --listen 127.0.0.1 >"$work/signal.log" 2>&1 &
pids+=($!)
url=$(wait_line "$work/web.log" 'http://[0-9.:]*/') || fail "the page's server did not start"
signal=$(wait_line "$work/signal.log" 'ws://[0-9.:]*/') || fail "the meeting service did not start"

# shellcheck source=online_lib.sh
. "$here/online_lib.sh"
online_scripts "$work"
trace=("${online_trace[@]}")
"$native" --from-start --script "$work/both.txt" "${trace[@]}" >"$work/one.txt" ||
  fail "the one-machine run failed"
awk '$2 == 10 { over = 1 } END { exit !over }' "$work/one.txt" || fail "the match is not over in 900 ticks"

rm -f "$work/code"
side() {  # ROLE: one page of the pair
  local role=$1
  shift
  node "$here/online_page.mjs" --page "${url}runner.html" --signal "$signal" --role "$role" \
    --code-file "$work/code" --script "$work/$role.txt" --out "$work/$role-page.txt" \
    --timeout 150 "$@" -- "${trace[@]}"
}
host_status=0 join_status=0
side host --record "$work/host.pvr" >"$work/host.log" 2>&1 &
host=$!
side join >"$work/join.log" 2>&1 || join_status=$?
wait "$host" || host_status=$?
[ "$host_status" != 77 ] || { cat "$work/host.log"; exit 77; }
[ "$host_status $join_status" = "0 0" ] ||
  fail "exit $host_status $join_status: $(cat "$work"/*.log "$work"/*-page.txt.err 2>/dev/null)"
cmp -s "$work/host-page.txt" "$work/join-page.txt" || fail "the two pages printed other lines"
cmp -s "$work/one.txt" "$work/host-page.txt" || fail "the pages' game is not the one-machine game"
"$native" --replay "$work/host.pvr" --title-fields --hash >"$work/replayed.txt"
cmp -s "$work/one.txt" "$work/replayed.txt" || fail "the page's recording replays otherwise"
echo "ok: two pages play the one-machine match over a data channel" \
  "($(grep -h 'rollback depths' "$work"/*-page.txt.err | tr '\n' ' '))"

# A desktop copy and a page: the runner over the meeting module (GStreamer's webrtcbin) hosts
# a page, then joins one; both ways all print the one-machine lines.
if [ -f "$(dirname "$native")/meeting.so" ]; then
  for desktop in host join; do
    page=$([ $desktop = host ] && echo join || echo host)
    rm -f "$work/code"
    if [ $desktop = host ]; then
      : >"$work/desktop-host.err"
      timeout 150 "$native" --host --meet "$signal" --script "$work/host.txt" "${trace[@]}" \
        >"$work/desktop-host.txt" 2>"$work/desktop-host.err" &
      other_pid=$!
      code=$(wait_line "$work/desktop-host.err" 'code [A-Z0-9]*') || fail "the desktop host named no code"
      echo "${code#code }" >"$work/code"
      side join --out "$work/page-join.txt" >"$work/page-join.log" 2>&1 || fail "the page joiner failed"
    else
      side host --out "$work/page-host.txt" >"$work/page-host.log" 2>&1 &
      other_pid=$!
      for _ in $(seq 300); do [ -s "$work/code" ] && break; sleep 0.1; done
      timeout 150 "$native" --join page --code "$(cat "$work/code")" --meet "$signal" \
        --script "$work/join.txt" "${trace[@]}" >"$work/desktop-join.txt" 2>"$work/desktop-join.err" ||
        fail "the desktop joiner failed: $(cat "$work/desktop-join.err")"
    fi
    wait "$other_pid" || fail "the other side of the desktop $desktop failed"
    cmp -s "$work/one.txt" "$work/desktop-$desktop.txt" || fail "the desktop $desktop's lines differ"
    cmp -s "$work/one.txt" "$work/page-$page.txt" || fail "the page $page's lines differ"
  done
  echo "ok: a desktop copy hosts a page and joins one over the meeting module"
else
  echo "skip: no meeting module beside $native (GStreamer's webrtcbin not installed at build)"
fi

timeout 200 node "$here/online_game_test.mjs" "$url" "$signal" "$work/game" ||
  fail "the game's page online"
