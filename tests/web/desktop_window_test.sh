#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game's window and the game's page, online: under a private Xvfb server the desktop
# program hosts with --meet (the meeting module) and the page in Chromium joins with the code
# its caption shows; then the page hosts and the program joins its code. Both captions give the
# online round trip each time.
#   desktop_window_test.sh SITE_DIR PROGRAM WORKDIR
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
site=$(cd "$1" && pwd)
program=$(realpath "$2")
out=$3
mkdir -p "$out"
failures=0
# shellcheck source=../e2e/xvfb_lib.sh
. "$root/tests/e2e/xvfb_lib.sh"
need_xvfb ""
[ -f "$(dirname "$program")/meeting.so" ] || { echo "SKIP: no meeting module beside $program"; exit 77; }
services=()
cleanup() {
  local pid
  for pid in "${services[@]}"; do kill "$pid" 2>/dev/null; done
  stop_game_and_display
}
start_game_display
trap cleanup EXIT
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
"$root/scripts/serve-web.sh" "$site" 0 >"$out/web.log" 2>&1 &
services+=($!)
node "$root/web/signal/server.mjs" --port 0 --listen 127.0.0.1 >"$out/signal.log" 2>&1 &
services+=($!)
for _ in $(seq 100); do
  url=$(grep -o 'http://[0-9.:]*/' "$out/web.log" 2>/dev/null)
  signal=$(grep -o 'ws://[0-9.:]*/' "$out/signal.log" 2>/dev/null)
  [ -n "$url" ] && [ -n "$signal" ] && break
  sleep 0.1
done
if [ -z "$url" ] || [ -z "$signal" ]; then
  fail "the page's server or the meeting service did not start"
  exit 1
fi

# window_named PATTERN: the id of the visible window whose name matches PATTERN (20 s at most).
window_named() {
  local w
  for _ in $(seq 200); do
    for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
      xdotool getwindowname "$w" 2>/dev/null | grep -q -- "$1" && { echo "$w"; return 0; }
    done
    sleep 0.1
  done
  return 1
}
online='^Puffin Volley - online, [0-9]* ms'
# start_program OPTION...: the game in $out with a fresh settings folder, as launch_game starts
# it, without waiting for a caption known in advance.
start_program() {
  rm -rf "$XDG_CONFIG_HOME"
  (cd "$out" && exec env --default-signal=INT,TERM,HUP "$program" "$@") >"$out/stdout" \
    2>"$out/stderr" &
  program_pid=$!
}

for desktop in host join; do
  rm -f "$out/code"
  if [ $desktop = host ]; then
    start_program --host --meet "$signal"
    wid=$(window_named ', code [A-Z2-9]\{6\}') || { cat "$out/stderr"; fail "no waiting host window"; continue; }
    xdotool getwindowname "$wid" | sed -n 's/.*, code \([A-Z2-9]*\).*/\1/p' >"$out/code"
    page='join'
  else
    page='host'
  fi
  node "$here/online_window_page.mjs" $page "$url" "$signal" "$out/code" 8 >"$out/page-$page.log" 2>&1 &
  page_pid=$!
  if [ $desktop = join ]; then
    for _ in $(seq 300); do [ -s "$out/code" ] && break; sleep 0.1; done
    start_program --meet "$signal" --code "$(cat "$out/code")"
  fi
  if wid=$(window_named "$online"); then
    echo "ok: the desktop $desktop's caption: $(xdotool getwindowname "$wid")"
  else
    fail "the desktop $desktop never played online: $(cat "$out/stderr")"
  fi
  wait "$page_pid"
  status=$?
  [ "$status" = 77 ] && { cat "$out/page-$page.log"; exit 77; }
  [ "$status" = 0 ] || fail "the page $page: $(cat "$out/page-$page.log")"
  grep -h '^page:' "$out/page-$page.log"
  stop_process "$program_pid"
  program_pid=
done
[ "$failures" -eq 0 ] || exit 1
echo PASS
