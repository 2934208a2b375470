#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Online play between two real programs on 127.0.0.1 under a private Xvfb server: the host waits
# and says on which port, the joiner connects, and both captions then show the round trip; the
# host's keys start a one-player match that both windows show alike; the joiner's exit item
# ends the joiner quietly and the host's game with a line saying the other player left, which
# the host prints when it is closed. Without a display, --host and --join are refused together
# and with --replay.
#
# usage: online_test.sh PUFFIN_VOLLEY [ARTIFACT_DIR]
# ARTIFACT_DIR keeps the screenshots (start.png, match.png).
set -u

program=$(realpath "$1")
out=${2:-$(mktemp -d)}
mkdir -p "$out"
rm -f "$out"/*.png
# shellcheck source=xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"

run_cli() {  # expected exit code, arguments...
  local want=$1
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$program" "$@" >"$out/stdout" 2>"$out/stderr"
  local rc=$?
  [ "$rc" = "$want" ] || fail "$*: exit code $rc, not $want"
}
run_cli 2 --host --join 127.0.0.1
head -n 1 "$out/stderr" | grep -q -- '--host and --join cannot be used together' ||
  fail "--host with --join said '$(head -n 1 "$out/stderr")'"
run_cli 2 --join 127.0.0.1 --replay game.pvr
head -n 1 "$out/stderr" | grep -q 'an online game cannot be replayed' ||
  fail "--join with --replay said '$(head -n 1 "$out/stderr")'"

need_xvfb "the command-line checks" import convert compare

xvfb_pid=
host_pid=
join_pid=
cleanup() {
  [ -n "$host_pid" ] && stop_process "$host_pid"
  [ -n "$join_pid" ] && stop_process "$join_pid"
  [ -n "$xvfb_pid" ] && stop_process "$xvfb_pid"
}
trap cleanup EXIT
start_xvfb
unset SDL_VIDEODRIVER WAYLAND_DISPLAY

# A port of our own for this run, so parallel runs do not meet.
port=$((20000 + $$ % 20000))

start_copy() {  # name, options...
  local name=$1
  shift
  (cd "$out" && exec env --default-signal=INT,TERM,HUP "$program" "$@") >"$out/$name.stdout" \
    2>"$out/$name.stderr" &
}

# Waits up to $2 seconds for window $1's caption to match the extended regular expression $3.
caption_matches() {
  for _ in $(seq $(($2 * 20))); do
    xdotool getwindowname "$1" 2>/dev/null | grep -Eq "$3" && return 0
    sleep 0.05
  done
  return 1
}

# The waiting host's window (host_wid) and the invite code its caption names (code), which the
# joiner has to give.
host_waiting() {
  host_wid=
  for _ in $(seq 100); do
    host_wid=$(xdotool search --onlyvisible --pid "$host_pid" 2>/dev/null | head -n 1)
    [ -n "$host_wid" ] && break
    sleep 0.05
  done
  if [ -z "$host_wid" ] || ! caption_matches "$host_wid" 5 \
    "^Puffin Volley - online, waiting for an opponent on port $port, code [A-Z0-9]{6}\$"; then
    echo "FAIL: no host window waiting on port $port"
    cat "$out/host.stderr"
    exit 1
  fi
  code=$(xdotool getwindowname "$host_wid" | sed -n 's/.*, code \([A-Z0-9]\{6\}\)$/\1/p')
}

start_copy host --host "$port" --no-router  # the test stays on this machine
host_pid=$!
host_waiting
xdotool windowmove --sync "$host_wid" 0 0
# The joiner's menu is English: the two copies still draw the same title pictures, or their
# comparison of every 25th tick would end the game before the match.
start_copy join --join "127.0.0.1:$port" --code "$code" --lang en
join_pid=$!
join_wid=
for _ in $(seq 100); do
  join_wid=$(xdotool search --onlyvisible --pid "$join_pid" 2>/dev/null | head -n 1)
  [ -n "$join_wid" ] && break
  sleep 0.05
done
[ -n "$join_wid" ] || { echo "FAIL: no joiner window"; cat "$out/join.stderr"; exit 1; }
xdotool windowmove --sync "$join_wid" 500 0
playing='^Puffin Volley - online, [0-9]+ ms'
caption_matches "$host_wid" 5 "$playing" ||
  fail "the host's caption became '$(xdotool getwindowname "$host_wid")'"
caption_matches "$join_wid" 5 "$playing" ||
  fail "the joiner's caption became '$(xdotool getwindowname "$join_wid")'"

bar_height=20
court_of() {  # window
  eval "$(xdotool getwindowgeometry --shell "$1")"  # X, Y, WIDTH, HEIGHT
  echo "432x304+$X+$((Y + bar_height))"
}
host_court=$(court_of "$host_wid")
join_court=$(court_of "$join_wid")
sleep 0.5
shot start

# The host's left keys skip the intro and the logo and choose the one-player game; the joiner's
# window shows the match as well, a tick or two apart at most.
xdotool windowfocus --sync "$host_wid"
for _ in 1 2 3; do
  xdotool keydown z
  sleep 0.15
  xdotool keyup z
  sleep 0.4
done
sleep 4
shot match
convert "$out/match.png" -crop "$host_court" +repage "$out/match-host.png"
convert "$out/match.png" -crop "$join_court" +repage "$out/match-join.png"
convert "$out/start.png" -crop "$join_court" +repage "$out/start-join.png"
apart=$(compare -metric AE "$out/match-host.png" "$out/match-join.png" null: 2>&1 | cut -d' ' -f1)
moved=$(compare -metric AE "$out/start-join.png" "$out/match-join.png" null: 2>&1 | cut -d' ' -f1)
echo "the two courts differ in $apart pixels; the joiner's changed in $moved since the start"
# A court is 131328 pixels: the match differs from the title almost everywhere, and two copies
# a tick or two apart only where the puffins and the ball are.
[ "$moved" -gt 40000 ] || fail "the joiner's window did not go to the match ($moved pixels changed)"
[ "$apart" -lt 8000 ] || fail "the two windows show different games ($apart pixels differ)"

# The joiner stops as if its link were cut: the host waits for it, says so, and rests (its game
# thread wakes for the next packet, a resend or a look at the caption, not every few
# milliseconds); when the joiner goes on, so does the host.
main_thread_ns() {  # pid
  cut -d' ' -f1 "/proc/$1/task/$1/schedstat"
}
# The caption counts down with a dash, which only the UTF-8 name of the window carries.
utf8_caption() {  # window
  xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}
kill -STOP "$join_pid"
interrupted=
for _ in $(seq 100); do
  utf8_caption "$host_wid" | grep -Eq 'online, connection interrupted — (19|20) s$' && interrupted=1 &&
    break
  sleep 0.05
done
[ -n "$interrupted" ] ||
  fail "the host's caption became '$(utf8_caption "$host_wid")' while the joiner stopped"
before=$(main_thread_ns "$host_pid")
sleep 2
busy_ms=$((($(main_thread_ns "$host_pid") - before) / 1000000))
echo "the waiting host's game thread used $busy_ms ms of processor in 2 s"
[ "$busy_ms" -lt 100 ] || fail "the waiting host's game thread used $busy_ms ms in 2 s (5 % is 100)"
kill -CONT "$join_pid"
caption_matches "$host_wid" 5 "$playing"'$' ||
  fail "the host did not go on: its caption became '$(xdotool getwindowname "$host_wid")'"

# The joiner leaves by its exit item: quietly, and the host hears of it.
xdotool windowfocus --sync "$join_wid"
xdotool key alt+g
sleep 0.2
xdotool key q
wait_for_exit "$join_pid" 50
if [ -z "$exit_code" ]; then
  fail "the joiner's exit item did not end it"
elif [ "$exit_code" -ne 0 ]; then
  fail "the joiner ended with $exit_code"
fi
join_pid=
[ -s "$out/join.stderr" ] && fail "the joiner wrote to stderr: $(head -c 400 "$out/join.stderr")"
caption_matches "$host_wid" 3 '^Puffin Volley - online ended: the other player left the game$' ||
  fail "the host's caption became '$(xdotool getwindowname "$host_wid")'"
xdotool windowfocus --sync "$host_wid"
xdotool key alt+g
sleep 0.2
xdotool key q
wait_for_exit "$host_pid" 50
if [ -z "$exit_code" ] || [ "$exit_code" -ne 0 ]; then
  fail "the host ended with '$exit_code'"
fi
host_pid=
[ "$(cat "$out/host.stderr")" = "puffin-volley: the other player left the game" ] ||
  fail "the host said '$(cat "$out/host.stderr")'"

# ---- The joiner's display goes away (its own server, killed): it tells the host before it
# ends, says so in one line and ends with 1; the host hears that the other player left.
start_copy host --host "$port" --no-router
host_pid=$!
host_waiting
host_display=$DISPLAY
host_xvfb=$xvfb_pid
start_xvfb
join_display=$DISPLAY
join_xvfb=$xvfb_pid
start_copy join --join "127.0.0.1:$port" --code "$code"
join_pid=$!
export DISPLAY=$host_display
caption_matches "$host_wid" 5 "$playing" ||
  fail "the second host's caption became '$(xdotool getwindowname "$host_wid")'"
stop_process "$join_xvfb"
xvfb_pid=$host_xvfb
wait_for_exit "$join_pid" 50
if [ -z "$exit_code" ]; then
  fail "the joiner went on without its display"
else
  [ "$exit_code" = 1 ] || fail "the joiner without its display ended with $exit_code"
  grep -qx 'puffin-volley: the display went away; the other player was told' "$out/join.stderr" ||
    fail "the joiner without its display said '$(cat "$out/join.stderr")'"
fi
join_pid=
caption_matches "$host_wid" 3 '^Puffin Volley - online ended: the other player left the game$' ||
  fail "the host was not told: its caption became '$(xdotool getwindowname "$host_wid")'"
echo "a joiner whose display ($join_display) went away told the host"
stop_process "$host_pid"
host_pid=

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s); screenshots in $out"
  exit 1
fi
echo "PASS"
