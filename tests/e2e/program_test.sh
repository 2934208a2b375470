#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program. Without a display it says why on one line of standard error and exits 0.
# Under a private Xvfb server, driven as a player would drive it: the window comes up with its
# caption and menu bar over the intro picture; three presses of Z end the intro, skip the title's
# animation and choose one player, and the match shows the court, both puffins and both scores,
# the left puffin following the keys; Escape pauses (the caption says so and the picture
# stops) and resumes; Alt+G opens the game menu and its exit item ends the program with 0.
# SIGTERM, SIGINT and SIGHUP (the terminal closing) end it with 0 as well, and a video driver
# that cannot start is named in the message.
#
# usage: program_test.sh PUFFIN_VOLLEY [ARTIFACT_DIR]
# ARTIFACT_DIR keeps the window's screenshots game-title.png, game-match.png and game-menu.png.
set -u

program=$(realpath "$1")
out=${2:-$(mktemp -d)}
mkdir -p "$out"
rm -f "$out"/*.png
# shellcheck source=xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"

# ---- No display: one line on stderr, nothing on stdout, exit code 0.
check_no_display() {  # label, expected text of the line, env arguments...
  local label=$1 expected=$2
  shift 2
  env "$@" timeout 20 "$program" >"$out/stdout" 2>"$out/stderr"
  local rc=$?
  [ "$rc" -eq 0 ] || fail "$label: exit code $rc"
  [ -s "$out/stdout" ] && fail "$label: wrote to stdout: $(head -c 200 "$out/stdout")"
  local lines
  lines=$(wc -l <"$out/stderr")
  [ "$lines" -eq 1 ] || fail "$label: $lines lines on stderr: $(head -c 400 "$out/stderr")"
  grep -q '^puffin-volley: ..' "$out/stderr" || fail "$label: no reason given: $(cat "$out/stderr")"
  grep -qF -- "$expected" "$out/stderr" || fail "$label: the line does not say \"$expected\""
  echo "$label: $(cat "$out/stderr")"
}
check_no_display "no DISPLAY" "DISPLAY is not set" -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER

# ---- A soundfont is tried by the synthesizer module before anything opens: one that only
# starts like one ends the start with exit code 2 and one line of ours, and a whole one passes
# the check (and then meets the missing display).
font="$(dirname "$0")/../../resources/music/tune.sf3"
head -c "$(($(stat -c %s "$font") / 2))" "$font" >"$out/half.sf3"
{ head -c 12 "$font"; head -c 4096 /dev/urandom; } >"$out/noise.sf2"
cp "$font" "$out/whole.sf3"
for case in "half.sf3 2 is no soundfont the synthesizer can read" \
  "noise.sf2 2 is no soundfont the synthesizer can read" "whole.sf3 0 DISPLAY is not set"; do
  read -r file want line <<<"$case"
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$program" \
    --soundfont "$out/$file" >"$out/stdout" 2>"$out/stderr"
  rc=$?
  [ "$rc" -eq "$want" ] || fail "--soundfont $file: exit code $rc, not $want"
  if [ "$(wc -l <"$out/stderr")" -ne 1 ] || ! grep -qF -- "$line" "$out/stderr"; then
    fail "--soundfont $file: stderr says: $(head -c 400 "$out/stderr")"
  fi
done

# With a server, the same driver is tried beside a display that works, below.
have_xvfb || check_no_display "unknown video driver" '"no-such-driver"' SDL_VIDEODRIVER=no-such-driver
need_xvfb "the no-display checks" import convert

start_game_display
# A display that works, but a video driver that does not exist: the line names the driver, not
# the display.
check_no_display "unknown video driver" '"no-such-driver"' SDL_VIDEODRIVER=no-such-driver
grep -q "cannot open the display" "$out/stderr" && fail "a display that works is blamed"

# ---- The player's way through.
launch_game "Puffin Volley"
need_window "Puffin Volley"
eval "$(xdotool getwindowgeometry --shell "$wid")"  # X, Y, WIDTH, HEIGHT
bar_height=20
echo "window $wid on $DISPLAY: ${WIDTH}x$HEIGHT at $X,$Y"
if [ "$WIDTH" != 432 ] || [ "$HEIGHT" != $((304 + bar_height)) ]; then
  fail "window ${WIDTH}x$HEIGHT, expected a 432 x 304 picture under a $bar_height-pixel menu bar"
fi

# A region of the picture (under the menu bar), in court pixels.
court() { echo "${1}x$2+$((X + $3))+$((Y + bar_height + $4))"; }
# The window alone out of a screenshot, for the artifacts.
keep_window() { convert "$out/$1.png" -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage "$out/game-$1.png"; }

black='r<0.05&&g<0.05&&b<0.05'
bright='r+g+b>1.5'
red='r>0.7&&g<0.1&&b<0.1'
yellow='r>0.7&&g>0.7&&b<0.1'
sky='r<0.02&&abs(g-0.5)<0.01&&b>0.98'
sand='r>0.7&&g>0.7&&b>0.3&&b<0.55'
stripes='r>0.3&&r<0.5&&g>0.7&&g<0.9&&abs(g-b)<0.01'
puffin='abs(r-g)<0.01&&abs(g-b)<0.01&&r>0.1&&r<0.3'  # the plumage's dark greys, only on puffins
left_half=$(court 200 110 0 194)
right_half=$(court 200 110 232 194)

bar_has_text() { [ "$(dark_pixels "$1" "${WIDTH}x${bar_height}+$X+$Y")" -ge 60 ]; }
intro_shown() { bar_has_text intro && [ "$(pixels_where intro "$(court 120 100 156 102)" "$bright")" -gt 1500 ]; }
shot_until intro intro_shown || fail "no intro picture under a menu bar within 3 s"
mapfile -t titles < <(menu_titles intro)
echo "menu titles at: ${titles[*]}"
[ "${#titles[@]}" = 3 ] || fail "expected 3 menu titles, found ${#titles[@]}"

# The keys go to the focused window as a keyboard sends them.
xdotool windowfocus --sync "$wid"
hold z 0.15
sleep 0.4
hold z 0.15
title_shown() {
  [ "$(pixels_where title "$(court 432 304 0 0)" "$stripes")" -gt 50000 ] &&
    [ "$(pixels_where title "$(court 90 90 55 22)" "$red")" -gt 800 ]
}
shot_until title title_shown || fail "the title did not show its tiles and logo after two presses of Z"
keep_window title
[ "$(pixels_where title "$(court 432 100 0 60)" "$sky")" -lt 1000 ] || fail "the title shows the sky"

hold z 0.15
match_counts() {
  echo "sky $(pixels_where match "$(court 432 100 0 60)" "$sky")" \
    "sand $(pixels_where match "$(court 432 30 0 250)" "$sand")" \
    "puffins $(pixels_where match "$left_half" "$puffin") $(pixels_where match "$right_half" "$puffin")" \
    "scores $(pixels_where match "$(court 80 50 10 5)" "$yellow")/$(pixels_where match "$(court 80 50 10 5)" "$red")" \
    "$(pixels_where match "$(court 80 50 342 5)" "$yellow")/$(pixels_where match "$(court 80 50 342 5)" "$red")"
}
# Sky over the top, sand along the bottom, a puffin in each half, and each score's digit in
# yellow with its red rim (the ball has yellow but no red).
match_shown() {
  # shellcheck disable=SC2046
  set -- $(match_counts)
  [ "$2" -gt 21600 ] && [ "$4" -gt 6480 ] && [ "$6" -gt 150 ] && [ "$7" -gt 150 ] &&
    [ "${9%/*}" -gt 60 ] && [ "${9#*/}" -gt 30 ] && [ "${10%/*}" -gt 60 ] && [ "${10#*/}" -gt 30 ]
}
if shot_until match match_shown; then
  echo "match: $(match_counts)"
else
  fail "no match after the third Z: $(match_counts)"
fi
keep_window match
# The synthesizer module next to the program was loaded once the first picture was up.
grep -qF "$(dirname "$program")/synth.so" "/proc/$program_pid/maps" ||
  fail "the program has not loaded its synthesizer $(dirname "$program")/synth.so"

# The human plays the left puffin: G walks it right once the rally begins (the opening lasts
# about three seconds; a slow machine gets two more tries). G is held long enough that a loaded
# machine which loses a few ticks of it still sees the puffin walk the 20 pixels asked.
puffin_x() {  # screenshot: the middle of the left half's puffin pixels, in court pixels
  convert "$out/$1.png" -crop "$left_half" +repage -fx "$puffin" -scale '200x1!' -depth 16 txt:- |
    awk -F'[,:() ]+' 'NR > 1 { v = $4 + 0; s += v; sx += v * $1 }
      END { if (s > 0) printf "%d\n", sx / s + 0.5; else print -1 }'
}
sleep 3.5
walked=
for _ in 1 2 3; do
  shot before-walk
  hold g 0.8
  shot after-walk
  walked_from=$(puffin_x before-walk)
  walked_to=$(puffin_x after-walk)
  echo "left puffin: x $walked_from, after G $walked_to"
  [ "$walked_to" -gt $((walked_from + 20)) ] && walked=yes && break
  sleep 1
done
[ -n "$walked" ] || fail "G did not walk the left puffin right"

# Escape pauses: the caption says so and the picture stands still; Escape again resumes.
xdotool key Escape
caption_becomes "Puffin Volley ( PAUSED! )" ||
  fail "Escape did not pause (caption '$(xdotool getwindowname "$wid")')"
sleep 0.3
shot paused-1
sleep 0.8
shot paused-2
still=$(changed_pixels paused-1 paused-2 "$(court 432 304 0 0)")
[ "$still" = 0 ] || fail "the picture changed while paused ($still pixels)"
xdotool key Escape
caption_becomes "Puffin Volley" || fail "Escape did not resume (caption '$(xdotool getwindowname "$wid")')"
sleep 0.8
shot resumed
moving=$(changed_pixels paused-2 resumed "$(court 432 304 0 0)")
[ "$moving" -gt 0 ] || fail "the picture stood still after the pause ended"

# Alt+G opens the game menu: its first item, the pause, lit in navy, two items in black text
# below it (restart and exit), the separator between them in grey.
menu_rows() {  # the runs of rows of the dropdown holding black text
  convert "$out/$1.png" -crop "$(court 100 72 2 0)" +repage -fx "$black" -scale '1x72!' -depth 16 \
    txt:- | awk -F'[,:() ]+' 'NR > 1 { dark = ($4 + 0) > 0
      if (dark && !in_run) runs++; in_run = dark } END { print runs + 0 }'
}
menu_open() {
  [ "$(pixels_where menu "$(court 100 76 2 0)" 'abs(r-0.753)<0.01&&abs(g-r)<0.01&&abs(b-r)<0.01')" -gt 3000 ] &&
    [ "$(pixels_where menu "$(court 100 18 2 0)" 'r<0.01&&g<0.01&&abs(b-0.5)<0.01')" -gt 1000 ] &&
    [ "$(menu_rows menu)" = 2 ]
}
xdotool key alt+g
shot_until menu menu_open || fail "Alt+G did not open the game menu (black text rows: $(menu_rows menu))"
keep_window menu
[ "$(xdotool getwindowname "$wid")" = "Puffin Volley" ] || fail "Alt+G changed the caption"

# Its exit item (mnemonic Q) ends the program.
xdotool key q
quit_started=$(date +%s%N)
check_quiet_end "the exit item"
echo "the exit item ended the program in $((($(date +%s%N) - quit_started) / 1000000)) ms"

# ---- SIGTERM, SIGINT and SIGHUP (the terminal closing) end the game as the close box does.
for signal in TERM INT HUP; do
  launch_game "Puffin Volley"
  if [ -z "$wid" ]; then
    fail "SIG$signal run: no window"
  else
    sleep 1
  fi
  kill -"$signal" "$program_pid"
  check_quiet_end "SIG$signal"
done

# ---- Without its synthesizer module the game still comes up and plays, silent, and says so
# once.
alone="$out/alone"
mkdir -p "$alone"
cp "$program" "$alone/puffin-volley"
with_module=$program
program="$alone/puffin-volley"
launch_game "Puffin Volley"
if [ -z "$wid" ]; then
  fail "without the synthesizer: no window"
else
  xdotool windowfocus --sync "$wid"
  for _ in 1 2 3; do
    hold z 0.15
    sleep 0.4
  done
  shot_until match match_shown || fail "without the synthesizer: no match after three presses of Z"
  kill -TERM "$program_pid"
  wait_for_exit "$program_pid" 150
  [ "${exit_code:-}" = 0 ] || fail "without the synthesizer: exit code ${exit_code:-none} after SIGTERM"
  if [ "$(wc -l <"$out/stderr")" -ne 1 ] ||
    ! grep -q '^puffin-volley: .*synthesizer.*; the tune stays silent$' "$out/stderr"; then
    fail "without the synthesizer, stderr says: $(head -c 400 "$out/stderr")"
  fi
  echo "without the synthesizer: $(cat "$out/stderr")"
fi
program=$with_module

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s); screenshots in $out"
  exit 1
fi
echo "PASS"
