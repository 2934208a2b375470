#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two copies of the real program at once, under a private Xvfb server, each changing a different
# setting through its own menu while the player edits the file by hand: all three changes stay.
# Then a start with a kept window larger than any window can be opens, cut down to the screen.
#
# usage: settings_copies_test.sh PUFFIN_VOLLEY [ARTIFACT_DIR]
set -u

program=$(realpath "$1")
out=${2:-$(mktemp -d)}
# shellcheck source=xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"
need_xvfb ""
mkdir -p "$out"

start_game_display
other_pid=
stop_all() {
  [ -n "$other_pid" ] && stop_process "$other_pid"
  stop_game_and_display
}
trap stop_all EXIT

file=$XDG_CONFIG_HOME/puffin-volley/settings.ini

# Starts a copy in $out/$1 and prints its window, found by its process.
start_copy() {  # name
  mkdir -p "$out/$1"
  (cd "$out/$1" && exec env --default-signal=INT,TERM,HUP "$program") >"$out/$1.stdout" \
    2>"$out/$1.stderr" &
  started=$!
}
window_of() {  # pid
  local w
  for _ in $(seq 400); do
    for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
      [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "Puffin Volley" ] && echo "$w" && return 0
    done
    sleep 0.05
  done
  return 1
}
# The menu through the keyboard, in window $1: Alt with the first key, then the rest.
menu() {  # window, key after Alt, keys...
  local w=$1 first=$2
  shift 2
  xdotool windowfocus --sync "$w" 2>/dev/null || xdotool windowfocus "$w"
  sleep 0.3
  xdotool key --delay 150 "alt+$first" "$@"
  sleep 0.5
}
ended_quietly() {  # pid, name
  kill -TERM "$1"
  program_pid=$1
  check_quiet_end "$2" "$2."
}

start_copy first
program_pid=$started
start_copy second
other_pid=$started
first_window=$(window_of "$program_pid") || { fail "the first copy has no window"; exit 1; }
second_window=$(window_of "$other_pid") || { fail "the second copy has no window"; exit 1; }
# Side by side, so each is clicked and typed to alone.
xdotool windowmove "$first_window" 0 0
xdotool windowmove "$second_window" 500 0
sleep 0.5

# The player's own edit while both run.
mkdir -p "$(dirname "$file")"
printf 'effects = quiet  # by hand\n' >"$file"
# The first copy: Configure > Speed > Fast. The second: Configure > Music > Off.
menu "$first_window" c Return Down Down Return
menu "$second_window" c u o
ended_quietly "$program_pid" first
ended_quietly "$other_pid" second
other_pid=
echo "the file after both: $(grep -v '^#' "$file" | tr '\n' ';')"
grep -qx 'speed = fast' "$file" || fail "the first copy's speed was lost"
grep -qx 'music = off' "$file" || fail "the second copy's music was lost"
grep -qx 'effects = quiet' "$file" || fail "the player's own edit was lost"

# A kept window past what any window can be: the game starts, on the screen (1024 x 768).
printf 'window = 10 10 20000 20000\n' >"$file"
start_copy large
program_pid=$started
if large_window=$(window_of "$program_pid"); then
  eval "$(xdotool getwindowgeometry --shell "$large_window")"  # WIDTH, HEIGHT
  echo "a kept 20000 x 20000 window opened at ${WIDTH} x ${HEIGHT}"
  if [ "$WIDTH" -gt 1024 ] || [ "$HEIGHT" -gt 768 ]; then
    fail "the window is ${WIDTH} x ${HEIGHT}, larger than the screen"
  fi
  ended_quietly "$program_pid" large
else
  fail "a kept 20000 x 20000 window stopped the start: $(cat "$out/large.stderr")"
  stop_process "$program_pid"
fi
program_pid=

[ "$failures" = 0 ] && echo "PASS" && exit 0
echo "$failures failure(s)"
exit 1
