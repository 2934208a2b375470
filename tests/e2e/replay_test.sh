#!/bin/bash
# Replays in the real program. Without a display: --help and --version answer on standard output
# with 0; an unknown option prints the usage on standard error with 2, and so does a damaged
# replay, in one line, before any window. Under a private Xvfb server: --record keeps a short
# game (the title, a one-player match, the pause) in the file once the exit item ends it;
# --replay of that file plays it in a window whose caption says so, takes no notice of the
# player's keys, pauses and resumes with Space, plays faster with Right, and ends on the very
# picture the recorded game ended on, the caption saying it is over; the exit item ends it with 0.
# Last, a recorded game whose X server is killed writes its replay, says so and ends with 1.
#
# usage: replay_test.sh PUFFIN_VOLLEY [ARTIFACT_DIR]
# ARTIFACT_DIR keeps game.pvr and the screenshots recorded.png and replayed.png.
set -u

program=$(realpath "$1")
out=${2:-$(mktemp -d)}
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.pvr*
# shellcheck source=xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"

# ---- The command line, with no display at all.
run_cli() {  # expected exit code, arguments...
  local want=$1
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$program" "$@" >"$out/stdout" 2>"$out/stderr"
  local rc=$?
  [ "$rc" = "$want" ] || fail "$*: exit code $rc, not $want"
}
run_cli 0 --help
grep -q -- '--replay FILE' "$out/stdout" || fail "--help does not name --replay"
[ -s "$out/stderr" ] && fail "--help wrote to stderr"
run_cli 0 --version
grep -qx 'puffin-volley [0-9][0-9.]*' "$out/stdout" || fail "--version printed '$(cat "$out/stdout")'"
run_cli 2 --no-such-option
[ -s "$out/stdout" ] && fail "an unknown option wrote to stdout"
head -n 1 "$out/stderr" | grep -q 'unknown option --no-such-option' ||
  fail "an unknown option said '$(head -n 1 "$out/stderr")'"
grep -q '^Usage: puffin-volley' "$out/stderr" || fail "an unknown option did not show the usage"
printf 'PVREPLAY\001\000\000\000' >"$out/damaged.pvr"
run_cli 2 --replay "$out/damaged.pvr"
[ "$(wc -l <"$out/stderr")" = 1 ] && grep -q '^puffin-volley: replay' "$out/stderr" ||
  fail "a damaged replay said '$(cat "$out/stderr")'"
# A pipe is no file: refused at once (not waited on), as is a record path in no folder.
rm -f "$out/pipe"
mkfifo "$out/pipe"
for option in --replay --keys; do
  run_cli 2 "$option" "$out/pipe"
  [ "$(wc -l <"$out/stderr")" = 1 ] && grep -q 'not a regular file' "$out/stderr" ||
    fail "$option of a pipe said '$(cat "$out/stderr")'"
done
run_cli 2 --record "$out/no-such-folder/game.pvr"
[ "$(wc -l <"$out/stderr")" = 1 ] && grep -q '^puffin-volley: cannot write the replay' "$out/stderr" ||
  fail "an unwritable record path said '$(cat "$out/stderr")'"

if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "SKIP: Xvfb or xdotool is not installed; the command-line checks ran"
  [ "$failures" -eq 0 ] || exit 1
  exit 77
fi
for tool in import convert compare; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

start_game_display

# Starts the game and finds its window, focused; the test ends here without it.
start_game() {  # caption, options...
  launch_game "$@"
  need_window "$1"
  eval "$(xdotool getwindowgeometry --shell "$wid")"  # X, Y, WIDTH, HEIGHT
  xdotool windowfocus --sync "$wid"
}

caption() { xdotool getwindowname "$wid"; }
bar_height=20
court() { echo "432x304+$X+$((Y + bar_height))"; }
# Waits up to $2 seconds for the caption to become $1.
caption_within() {
  for _ in $(seq $(($2 * 20))); do
    [ "$(caption)" = "$1" ] && return 0
    sleep 0.05
  done
  return 1
}

# ---- Recording: the title, a one-player match with the left puffin walking and jumping, then
# the pause, so the last tick's picture stays for the screenshot.
start_game "Puffin Volley" --record game.pvr
sleep 0.5
hold z 0.15
sleep 0.4
hold z 0.15
sleep 0.4
hold z 0.15
sleep 4
hold g 0.5
hold r 0.2
hold d 0.6
sleep 1.5
xdotool key Escape
caption_within "Puffin Volley ( PAUSED! )" 2 || fail "Escape did not pause the recorded game"
sleep 0.3
shot recorded
[ -e "$out/game.pvr" ] && fail "the replay was written before the game ended"
xdotool key alt+g
sleep 0.2
xdotool key q
check_quiet_end "the exit item of the recorded game"
[ -s "$out/game.pvr" ] || fail "--record wrote no replay"
# shellcheck disable=SC2012
[ "$(ls "$out" | grep -c 'game\.pvr')" = 1 ] || fail "a temporary file was left: $(ls "$out")"

# ---- Watching it: the player's keys go unheard, Space pauses and resumes, Right doubles the
# speed three times, and the last picture is the recorded one.
start_game "Puffin Volley - replay" --replay "$out/game.pvr"
started=$(date +%s%N)
hold z 0.15
hold x 0.15
sleep 0.3
hold z 0.15
hold Return 0.15
xdotool key space
caption_within "Puffin Volley - replay ( PAUSED! )" 2 || fail "Space did not pause (caption '$(caption)')"
sleep 0.3
shot paused-1
sleep 0.8
shot paused-2
still=$(changed_pixels paused-1 paused-2 "$(court)")
[ "$still" = 0 ] || fail "the replay went on while paused ($still pixels changed)"
paused_ms=$((($(date +%s%N) - started) / 1000000))
xdotool key space
caption_within "Puffin Volley - replay" 2 || fail "Space did not resume (caption '$(caption)')"
xdotool key Right
caption_within "Puffin Volley - replay x2" 2 || fail "Right did not double the speed (caption '$(caption)')"
xdotool key Right Right
caption_within "Puffin Volley - replay x8" 2 || fail "Right did not reach eight times (caption '$(caption)')"
fast_from=$(date +%s%N)
# The recorded game ran about nine seconds; at eight times what is left takes about one.
caption_within "Puffin Volley - replay ended" 6 || fail "the replay did not end at eight times (caption '$(caption)')"
echo "the replay ended $((($(date +%s%N) - fast_from) / 1000000)) ms after the third Right" \
  "(paused for about $paused_ms ms in)"
sleep 0.5
shot replayed
# The recorded picture was shot paused: dimmed to half, with the word for pause in the middle.
# The replay's last picture is dimmed the same way, and the word's place left out of both.
word_place="fill black rectangle 176,128 256,178"
convert "$out/replayed.png" -crop "$(court)" +repage -fx 'floor(u*255/2)/255' \
  -draw "$word_place" "$out/replayed-court.png"
convert "$out/recorded.png" -crop "$(court)" +repage -draw "$word_place" "$out/recorded-court.png"
differ=$(compare -metric AE "$out/recorded-court.png" "$out/replayed-court.png" null: 2>&1 | cut -d' ' -f1)
[ "$differ" = 0 ] || fail "the replay ended on another picture ($differ pixels differ)"
sleep 0.5
shot ended-later
[ "$(changed_pixels replayed ended-later "$(court)")" = 0 ] || fail "the picture changed after the end"
xdotool key space
sleep 0.2
[ "$(caption)" = "Puffin Volley - replay ended" ] || fail "Space after the end gave '$(caption)'"
xdotool key alt+g
sleep 0.2
xdotool key q
check_quiet_end "the exit item of the replay"

# ---- The X server dies mid-game: the recording so far is written, the program says so in one
# line and ends with 1, and the file plays (it is checked whole before the no-display line).
rm -f "$out/lost.pvr"
start_game "Puffin Volley" --record lost.pvr
sleep 1
stop_process "$xvfb_pid"
xvfb_pid=
wait_for_exit "$program_pid" 50
if [ -z "$exit_code" ]; then
  fail "the game did not end within 5 s of the display going away"
  stop_process "$program_pid"
else
  [ "$exit_code" = 1 ] || fail "the display going away: exit code $exit_code, not 1"
  [ "$(wc -l <"$out/stderr")" = 1 ] && grep -q 'the display went away; the replay is in lost.pvr' "$out/stderr" ||
    fail "the display going away said '$(cat "$out/stderr")'"
  run_cli 0 --replay "$out/lost.pvr"
  grep -q 'DISPLAY is not set' "$out/stderr" || fail "the kept replay was refused: $(cat "$out/stderr")"
fi
program_pid=

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s); screenshots in $out"
  exit 1
fi
echo "PASS"
