#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real SDL window under a private Xvfb server: the menu bar shows its text, a click opens a
# dropdown, a click on an item reaches the program (the demo puts the command in its caption),
# the key-help dialog opens as a second window, and the title follows SetWindowTextA.
#
# usage: xvfb_window_test.sh WINDOW_DEMO [ARTIFACT_DIR]
# Screenshots are left in ARTIFACT_DIR (default: a temporary folder) for a look after a failure.
set -u

demo=$1
out=${2:-$(mktemp -d)}
# shellcheck source=xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"
need_xvfb "" import convert compare
mkdir -p "$out"
rm -f "$out"/*.png

xvfb_pid=
demo_pid=
cleanup() {
  [ -n "$demo_pid" ] && stop_process "$demo_pid"
  [ -n "$xvfb_pid" ] && stop_process "$xvfb_pid"
}
trap cleanup EXIT
start_xvfb

# The renderer follows the machine: Xvfb has no GPU, so SDL's software renderer; the user's
# SDL_RENDER_DRIVER still wins.
if [ -z "${SDL_RENDER_DRIVER:-}" ]; then
  renderer=$("$demo" --print-renderer --first-picture | sed -n 's/^renderer: //p')
  [ "$renderer" = software ] || fail "Xvfb got the renderer '$renderer', expected software"
  forced=$(SDL_RENDER_DRIVER=opengl "$demo" --print-renderer --first-picture | sed -n 's/^renderer: //p')
  [ "$forced" = opengl ] || fail "SDL_RENDER_DRIVER=opengl gave the renderer '$forced'"
fi

"$demo" --print-renderer >"$out/demo.log" 2>&1 &
demo_pid=$!

wid=$(find_window "Puffin Volley")
if [ -z "$wid" ]; then
  echo "FAIL: the demo window did not appear"
  cat "$out/demo.log"
  exit 1
fi
sleep 0.3
echo "window $wid on $DISPLAY; $(cat "$out/demo.log")"

eval "$(xdotool getwindowgeometry --shell "$wid")"  # X, Y, WIDTH, HEIGHT
[ "$WIDTH" = 432 ] || fail "window width $WIDTH, expected 432"
bar_height=20
[ "$HEIGHT" = $((304 + bar_height)) ] || fail "window height $HEIGHT, expected $((304 + bar_height))"
[ "$(xdotool getwindowname "$wid")" = "Puffin Volley" ] || fail "title is '$(xdotool getwindowname "$wid")'"

# Shot NAME against the closed bar: a dropdown shows (more than 2000 pixels changed), or is gone.
dropdown_shown() { [ "$(changed_pixels closed "$1" "$drop")" -gt 2000 ]; }
dropdown_gone() { [ "$(changed_pixels closed "$1" "$drop")" -lt 200 ]; }
dialog_has_text() { [ "$(dark_pixels dialog "${D_WIDTH}x${D_HEIGHT}+$D_X+$D_Y")" -gt 200 ]; }

click_at() {  # window-relative
  xdotool mousemove --window "$wid" "$1" "$2" click 1
  sleep 0.3
}

bar="${WIDTH}x${bar_height}+$X+$Y"
bar_has_text() { [ "$(dark_pixels closed "$bar")" -ge 60 ]; }
shot_until closed bar_has_text
bar_dark=$(dark_pixels closed "$bar")
echo "menu bar: $bar_dark dark pixels"
if [ "$bar_dark" -lt 60 ] || [ "$bar_dark" -gt $((WIDTH * bar_height / 3)) ]; then
  fail "the menu bar shows no text ($bar_dark dark pixels)"
fi
mapfile -t titles < <(menu_titles closed)
echo "menu titles at: ${titles[*]}"
[ "${#titles[@]}" = 3 ] || fail "expected 3 menu titles, found ${#titles[@]}"

# Open the first menu with the mouse: a dropdown appears under its title.
read -r first_start first_end <<<"${titles[0]:-8 40}"
click_at $(((first_start + first_end) / 2)) $((bar_height / 2))
drop="200x90+$X+$((Y + bar_height))"
shot_until open dropdown_shown open
drop_changed=$(changed_pixels closed open "$drop")
drop_dark=$(dark_pixels open "$drop")
echo "dropdown: $drop_changed pixels changed, $drop_dark dark"
[ "$drop_changed" -gt 2000 ] || fail "no dropdown opened ($drop_changed pixels changed)"
[ "$drop_dark" -gt 60 ] || fail "the dropdown shows no text ($drop_dark dark pixels)"

# Its first item is the pause command: the demo names it in the caption and the dropdown goes.
click_at $((first_start + 16)) $((bar_height + 12))
caption_becomes "Puffin Volley - command 40013" ||
  fail "the click on the first item did not arrive (title '$(xdotool getwindowname "$wid")')"
shot_until chosen dropdown_gone chosen
closed_again=$(changed_pixels closed chosen "$drop")
[ "$closed_again" -lt 200 ] || fail "the dropdown stayed open after the click ($closed_again pixels)"

# The help menu's first item opens the key-help dialog as a second window.
read -r help_start help_end <<<"${titles[2]:-150 190}"
click_at $(((help_start + help_end) / 2)) $((bar_height / 2))
click_at $((help_start + 16)) $((bar_height + 12))
dialog=$(find_window "按键查看")
if [ -z "$dialog" ]; then
  fail "the key-help dialog did not open"
else
  caption_becomes "Puffin Volley - command 40002" || fail "the help command did not arrive"
  eval "$(xdotool getwindowgeometry --shell "$dialog" | sed 's/^/D_/')"
  shot_until dialog dialog_has_text
  dialog_dark=$(dark_pixels dialog "${D_WIDTH}x${D_HEIGHT}+$D_X+$D_Y")
  echo "dialog ${D_WIDTH}x${D_HEIGHT}: $dialog_dark dark pixels"
  [ "$dialog_dark" -gt 200 ] || fail "the dialog shows no text ($dialog_dark dark pixels)"
  # The main window keeps working while the dialog is open (moved off the dropdown's place).
  # Xvfb has no window manager to hand the focus over on a click, so the test does.
  xdotool windowmove "$dialog" $((X + WIDTH + 20)) "$Y"
  xdotool windowfocus "$wid"
  sleep 0.3
  click_at $(((first_start + first_end) / 2)) $((bar_height / 2))
  click_at $((first_start + 16)) $((bar_height + 12))
  caption_becomes "Puffin Volley - command 40013" || fail "the main window's menu stopped while the dialog was open"
fi

# Keys reach the focused main window with their virtual-key codes: keypad 8 is VK_NUMPAD8 with
# NumLock on and off, keypad Enter is Enter with the extended bit.
xdotool windowfocus "$wid"
sleep 0.2
press() {  # keysym, expected caption
  xdotool key --window "$wid" "$1"
  caption_becomes "$2" || fail "key $1 gave '$(xdotool getwindowname "$wid")', expected '$2'"
}
press Return "Puffin Volley - key 13"
press KP_Enter "Puffin Volley - key 13 extended"
press KP_Up "Puffin Volley - key 104"  # NumLock off: the keypad 8 key says Up
press Num_Lock "Puffin Volley - key 144 extended"
press KP_8 "Puffin Volley - key 104"
press Num_Lock "Puffin Volley - key 144 extended"
press Up "Puffin Volley - key 38 extended"
press z "Puffin Volley - key 90"

# Alt+G opens the first menu from the keyboard, Escape closes it again without reaching the
# window (the caption keeps the last key).
xdotool key --window "$wid" alt+g
shot_until keymenu dropdown_shown keymenu || fail "Alt+G opened no menu"
xdotool key --window "$wid" Escape
shot_until keyclosed dropdown_gone keyclosed || fail "Escape left the menu open"
[ "$(xdotool getwindowname "$wid")" = "Puffin Volley - key 90" ] ||
  fail "Escape in the menu reached the window ('$(xdotool getwindowname "$wid")')"

# SIGTERM and SIGINT arrive as the quit message: the loop ends and the program returns 0.
# (A script's background jobs start with SIGINT ignored, which SDL respects; a terminal's
# Ctrl+C does not, so the demo starts with the default.)
for signal in TERM INT; do
  env --default-signal=INT "$demo" --present >"$out/signal.log" 2>&1 &
  signalled=$!
  sleep 0.5
  kill -"$signal" "$signalled"
  for _ in $(seq 30); do
    kill -0 "$signalled" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$signalled" 2>/dev/null; then
    fail "SIG$signal did not end the demo"
    stop_process "$signalled"
  else
    wait "$signalled"
    status=$?
    [ "$status" = 0 ] || fail "SIG$signal ended the demo with $status"
  fi
done

# The display going away ends the program at once with code 1: nothing it shows is left.
stop_process "$xvfb_pid"
xvfb_pid=
for _ in $(seq 50); do
  kill -0 "$demo_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$demo_pid" 2>/dev/null; then
  fail "the demo went on running without its display"
else
  wait "$demo_pid"
  status=$?
  [ "$status" = 1 ] || fail "the demo ended with $status when its display went away"
  [ "$(grep -vc '^renderer: ' "$out/demo.log")" = 0 ] || fail "the demo printed: $(cat "$out/demo.log")"
fi
demo_pid=

[ "$failures" = 0 ] && echo "PASS" && exit 0
echo "$failures failure(s); screenshots in $out"
exit 1
