#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window's place in the real program, under a private Xvfb server: a window the player moved
# opens where it was left, start after start, both under a window manager that frames it
# (openbox) and under none; one never moved opens where it first did.
#
# usage: window_place_test.sh PUFFIN_VOLLEY [ARTIFACT_DIR]
set -u

program=$(realpath "$1")
out=${2:-$(mktemp -d)}
# shellcheck source=xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"
need_xvfb "" openbox xprop xwininfo
mkdir -p "$out"

start_game_display
wm_pid=
stop_all() {
  [ -n "$program_pid" ] && stop_process "$program_pid"
  [ -n "$wm_pid" ] && stop_process "$wm_pid"
  [ -n "$xvfb_pid" ] && stop_process "$xvfb_pid"
}
trap stop_all EXIT

# The game's own window (not the frame around it) on the screen: "X Y".
inner_place() {
  xwininfo -id "$wid" 2>/dev/null |
    awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }'
}

# Where the window settled once the window manager has framed it: the same place read twice,
# 0.3 s apart, within 10 s.
settled_place() {
  local last="" now
  for _ in $(seq 33); do
    now=$(inner_place)
    [ -n "$last" ] && [ "$now" = "$last" ] && break
    last=$now
    sleep 0.3
  done
  echo "$now"
}

# One start with the settings of the previous one: sets `place` to where its window settled, and
# ends it as a player closing it would ($1: a place to move it to first, "X Y", or nothing).
start_once() {
  (cd "$out" && exec env --default-signal=INT,TERM,HUP "$program") >"$out/stdout" \
    2>"$out/stderr" &
  program_pid=$!
  wid=$(find_window "Puffin Volley")
  if [ -z "$wid" ]; then
    place=none
    stop_process "$program_pid"
    program_pid=
    return
  fi
  place=$(settled_place)
  if [ -n "${1:-}" ]; then
    # shellcheck disable=SC2086  # "X Y", two arguments
    xdotool windowmove "$wid" $1
    sleep 0.3
    place=$(settled_place)
  fi
  kill -TERM "$program_pid"
  check_quiet_end "a start"
}

# Ten starts after the first: each opens where the one before it was left.
stays_put() {  # what, place to move to in the first start or nothing
  rm -rf "$XDG_CONFIG_HOME"
  local first n
  start_once "${2:-}"
  first=$place
  echo "$1: start 1 left at $first"
  [ "$first" = none ] && { fail "$1: no window"; return; }
  for n in $(seq 2 11); do
    start_once ""
    if [ "$place" != "$first" ]; then
      fail "$1: start $n opened at $place, the first was left at $first"
      return
    fi
  done
  echo "$1: starts 2 to 11 all at $first"
}

# No window manager: the window is where the game puts it.
stays_put "no window manager, never moved"
stays_put "no window manager, moved" "150 90"

# openbox frames the window with a title bar and a border.
start_openbox
stays_put "openbox, never moved"
stays_put "openbox, moved" "150 90"

[ "$failures" = 0 ] && echo "PASS" && exit 0
echo "$failures failure(s)"
exit 1
