#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The comfort options of the real program under a private Xvfb server (1024 x 768, no window
# manager): --lang en shows the English menu bar and its dropdowns; F11 covers the screen with
# the picture at twice the court, centred on black, every court pixel a 2 x 2 block, the menu
# bar out of sight until F10 or the mouse at the top edge brings it out; F11 again gives the
# window back where and as large as it was; and --fullscreen starts so.
#
# usage: comfort_test.sh PUFFIN_VOLLEY [ARTIFACT_DIR]
# ARTIFACT_DIR keeps english-menu.png (the window with the English speed submenu open) and
# fullscreen.png (the whole screen), the pictures docs/ holds for the README.
set -u

program=$(realpath "$1")
out=${2:-$(mktemp -d)}
# shellcheck source=xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"
need_xvfb "" import convert compare
mkdir -p "$out"
rm -f "$out"/*.png

start_game_display

# The window's geometry as WxH+X+Y; geometry_becomes waits up to 10 s for it to be $1.
geometry() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  echo "${WIDTH}x$HEIGHT+$X+$Y"
}
geometry_becomes() {
  for _ in $(seq 200); do
    [ "$(geometry)" = "$1" ] && return 0
    sleep 0.05
  done
  return 1
}

bar_height=20
windowed="432x$((304 + bar_height))+296+232"  # the court under the bar, centred on the screen
fit="864x608+80+80"                            # twice the court, centred
black='r<0.02&&g<0.02&&b<0.02'
grey='abs(r-0.753)<0.01&&abs(g-r)<0.01&&abs(b-r)<0.01'
stripes='r>0.3&&r<0.5&&g>0.7&&g<0.9&&abs(g-b)<0.01'

# ---- --lang en: the English menu bar, in the window.
launch_game "Puffin Volley" --lang en
need_window "Puffin Volley"
[ "$(geometry)" = "$windowed" ] || fail "window $(geometry), expected $windowed"
eval "$(xdotool getwindowgeometry --shell "$wid")"
bar_has_text() { [ "$(dark_pixels "$1" "${WIDTH}x${bar_height}+$X+$Y")" -ge 60 ]; }
shot_until english bar_has_text english || fail "the menu bar shows no text"
mapfile -t titles < <(menu_titles english)
echo "English menu titles at: ${titles[*]}"
# "Game", "Configure" and "Help": 8-pixel letters, so the first title is narrower and the last
# starts further left than the default titles of wide glyphs would.
if [ "${#titles[@]}" != 3 ]; then
  fail "expected 3 menu titles, found ${#titles[@]}"
else
  read -r first_start first_end <<<"${titles[0]}"
  read -r last_start _ <<<"${titles[2]}"
  [ $((first_end - first_start)) -lt 34 ] || fail "the first title is not \"Game\" (${titles[0]})"
  [ "$last_start" -lt 140 ] || fail "the last title is not where \"Help\" goes (${titles[2]})"
fi

# Two presses of Z end the intro and the title's animation, so the picture is the title's
# striped tiles from here on.
xdotool windowfocus --sync "$wid"
hold z 0.15
sleep 0.4
hold z 0.15
sleep 0.5

# The configure menu (Alt+C) and its speed submenu (Enter), drawn in the classic face.
xdotool key alt+c
sleep 0.2
xdotool key Return
submenu_open() {
  [ "$(pixels_where "$1" "150x60+$((X + 44))+$((Y + bar_height))" "$grey")" -gt 3000 ] &&
    [ "$(pixels_where "$1" "90x60+$((X + 192))+$((Y + bar_height))" "$grey")" -gt 2000 ]
}
shot_until menu submenu_open menu || fail "Alt+C, Enter did not open the speed submenu"
convert "$out/menu.png" -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage "$out/english-menu.png"
xdotool key Escape Escape Escape
sleep 0.3

# ---- F11: the whole screen, the picture at twice the court on black, no bar.
xdotool key F11
geometry_becomes "1024x768+0+0" || fail "F11 left the window at $(geometry)"
borders_black() {
  [ "$(pixels_where "$1" 1024x80+0+0 "$black")" = 81920 ] &&
    [ "$(pixels_where "$1" 1024x80+0+688 "$black")" = 81920 ] &&
    [ "$(pixels_where "$1" 80x608+0+80 "$black")" = 48640 ] &&
    [ "$(pixels_where "$1" 80x608+944+80 "$black")" = 48640 ]
}
fullscreen_shown() {
  borders_black "$1" && [ "$(pixels_where "$1" "$fit" "$stripes")" -gt 200000 ]
}
shot_until fullscreen fullscreen_shown fullscreen ||
  fail "no title picture centred on black at twice the court after F11 (stripes:" \
    "$(pixels_where fullscreen "$fit" "$stripes"))"
# Every court pixel a 2 x 2 block: halving the picture and doubling it again changes nothing.
convert "$out/fullscreen.png" -crop "$fit" +repage "$out/fit.png"
convert "$out/fit.png" -sample 432x304 -sample 864x608 "$out/fit-resampled.png"
blocks=$(compare -metric AE "$out/fit.png" "$out/fit-resampled.png" null: 2>&1 | cut -d' ' -f1)
[ "$blocks" = 0 ] || fail "the picture is not at a whole multiple ($blocks pixels off)"

# F10 brings the bar out over the top of the screen, Escape puts it away; so do the mouse at
# the top edge and the mouse leaving the bar.
bar_out() { [ "$(pixels_where "$1" 1024x20+0+0 "$grey")" -gt 10000 ]; }
bar_away() { [ "$(pixels_where "$1" 1024x20+0+0 "$black")" = 20480 ]; }
xdotool key F10
shot_until bar-f10 bar_out bar-f10 || fail "F10 did not bring the menu bar out"
xdotool key Escape
shot_until bar-escape bar_away bar-escape || fail "the menu bar stayed after Escape"
xdotool mousemove 500 0
shot_until bar-mouse bar_out bar-mouse || fail "the mouse at the top edge did not bring the menu bar out"
xdotool mousemove 500 400
shot_until bar-mouse-away bar_away bar-mouse-away || fail "the menu bar stayed once the mouse left it"

# ---- F11 again: the window as it was, the bar above the picture.
xdotool key F11
geometry_becomes "$windowed" || fail "F11 again left the window at $(geometry), expected $windowed"
shot_until windowed-again bar_has_text windowed-again || fail "no menu bar over the window after F11"
title_in_window() {
  [ "$(pixels_where "$1" "432x304+296+$((232 + bar_height))" "$stripes")" -gt 50000 ]
}
shot_until windowed-again title_in_window windowed-again ||
  fail "the window does not show the title picture after F11"

xdotool key alt+g
sleep 0.2
xdotool key q
check_quiet_end "the quit item"

# ---- --fullscreen starts so, and F11 gives the default window.
launch_game "Puffin Volley" --fullscreen
if [ -z "$wid" ]; then
  fail "--fullscreen: no window"
else
  geometry_becomes "1024x768+0+0" || fail "--fullscreen started at $(geometry)"
  xdotool windowfocus --sync "$wid"
  xdotool key F11
  geometry_becomes "$windowed" || fail "F11 after --fullscreen gave $(geometry), expected $windowed"
  kill -TERM "$program_pid"
  check_quiet_end "SIGTERM"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s); screenshots in $out"
  exit 1
fi
echo "PASS"
