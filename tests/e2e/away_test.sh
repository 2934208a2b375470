#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Looking away from a match in the real program, under a private Xvfb server with a real window
# manager (openbox, started here): minimising the window pauses the match and so does another
# program taking the keyboard, while the game's own key-help dialog taking it does not; coming
# back leaves the pause on. The paused picture is dimmed with the word over it, in the window
# and in fullscreen.
#
# usage: away_test.sh PUFFIN_VOLLEY [ARTIFACT_DIR]
# ARTIFACT_DIR keeps paused-fullscreen.png (the whole screen while paused), the picture docs/
# holds for the README.
set -u

program=$(realpath "$1")
out=${2:-$(mktemp -d)}
# shellcheck source=xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"
need_xvfb "" openbox xprop xmessage import convert
mkdir -p "$out"
rm -f "$out"/*.png

start_game_display
wm_pid=
other_pid=
stop_all() {
  [ -n "$other_pid" ] && stop_process "$other_pid"
  stop_game_and_display_and_wm
}
stop_game_and_display_and_wm() {
  [ -n "$program_pid" ] && stop_process "$program_pid"
  [ -n "$wm_pid" ] && stop_process "$wm_pid"
  [ -n "$xvfb_pid" ] && stop_process "$xvfb_pid"
}
trap stop_all EXIT

start_openbox

paused="Puffin Volley ( PAUSED! )"
playing="Puffin Volley"

# Three presses of Z end the intro, skip the title's animation and choose one player; the match
# starts 15 frames later.
start_match() {
  xdotool windowactivate --sync "$wid" 2>/dev/null
  for _ in 1 2 3; do
    hold z 0.15
    sleep 0.4
  done
  sleep 0.8
}

# Back to the window and on with the match: Escape lifts the pause.
come_back_and_play() {
  xdotool windowactivate --sync "$wid" 2>/dev/null
  sleep 0.5
  [ "$(xdotool getwindowname "$wid")" = "$paused" ] || fail "$1: coming back lifted the pause"
  xdotool key Escape
  caption_becomes "$playing" || fail "$1: Escape did not lift the pause"
}

launch_game "$playing"
need_window "$playing"
start_match

# ---- The key-help dialog takes the keyboard: the match goes on behind it.
xdotool key alt+h
sleep 0.2
xdotool key h
sleep 0.8
[ "$(xdotool getwindowname "$wid")" = "$playing" ] || fail "the key help paused the match"
dialog=$(find_window "按键查看")
[ -n "$dialog" ] || fail "no key-help dialog"
xdotool key Return  # its close button
sleep 0.3
[ -z "$(find_window "按键查看" | head -c1)" ] || fail "the key-help dialog did not close"

# ---- Minimised: paused.
xdotool windowminimize --sync "$wid"
caption_becomes "$paused" || fail "minimising did not pause the match"
come_back_and_play "minimised"

# ---- Another program takes the keyboard: paused.
xmessage -name other -geometry 200x80+10+10 "another program" >"$out/xmessage.log" 2>&1 &
other_pid=$!
sleep 0.5
other=$(xdotool search --sync --onlyvisible --classname other 2>/dev/null | head -n1)
[ -n "$other" ] && xdotool windowactivate --sync "$other" 2>/dev/null
caption_becomes "$paused" || fail "another program taking the keyboard did not pause the match"
stop_process "$other_pid"
other_pid=
come_back_and_play "another program"

# ---- Paused in fullscreen: the picture dimmed, the word in white over its middle.
xdotool key Escape
caption_becomes "$paused" || fail "Escape did not pause"
xdotool key F11
sleep 0.5
word='r>0.98&&g>0.98&&b>0.98'
bright='(r+g+b)>1.6'
veiled() {
  [ "$(pixels_where "$1" 300x100+362+334 "$word")" -gt 500 ] &&
    [ "$(pixels_where "$1" 1024x300+0+0 "$bright")" -lt 1000 ]
}
shot_until paused-fullscreen veiled paused-fullscreen ||
  fail "no dimmed picture with the word in fullscreen (word pixels:" \
    "$(pixels_where paused-fullscreen 300x100+362+334 "$word"))"

kill -TERM "$program_pid"
check_quiet_end "SIGTERM"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s); screenshots in $out"
  exit 1
fi
echo "PASS"
