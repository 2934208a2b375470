#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program unpacked from the Debian package (package_test.sh leaves it in WORK/root) starts
# the game on a private Xvfb server: its window shows the intro, and three presses of Z reach a
# match on the court. With --keys, a bad file ends it with exit code 2 and one line before any
# window opens, with a display or without; a good one gives the left side its keys: three
# presses of Space start the match in place of Z.
#   package_xvfb_test.sh <work dir of package_test.sh>
set -u
work=$(realpath "$1")
program="$work/root/usr/games/puffin-volley"
out="$work/xvfb"
rm -rf "$out"
mkdir -p "$out"
[ -x "$program" ] || { echo "FAIL: no $program; package_test.sh unpacks it"; exit 1; }
# shellcheck source=xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"
need_xvfb "" import convert

start_game_display
echo "display $DISPLAY"

# Starts the packaged game with the given options and focuses its window (wid, empty when none
# came up).
start_game() {
  launch_game "Puffin Volley" "$@"
  if [ -n "$wid" ]; then
    eval "$(xdotool getwindowgeometry --shell "$wid")"  # X, Y, WIDTH, HEIGHT
    xdotool windowfocus --sync "$wid"
  fi
}
end_game() {  # label
  kill -TERM "$program_pid"
  check_quiet_end "$1: SIGTERM"
}
bar_height=20
court() { echo "${1}x$2+$((X + $3))+$((Y + bar_height + $4))"; }
intro_shown() { [ "$(pixels_where intro "$(court 120 100 156 102)" 'r+g+b>1.5')" -gt 1500 ]; }
# Sky over the top and sand along the bottom: the court of a match.
match_shown() {
  [ "$(pixels_where match "$(court 432 100 0 60)" 'r<0.02&&abs(g-0.5)<0.01&&b>0.98')" -gt 21600 ] &&
    [ "$(pixels_where match "$(court 432 30 0 250)" 'r>0.7&&g>0.7&&b>0.3&&b<0.55')" -gt 6480 ]
}
three_presses() {  # key
  for _ in 1 2 3; do
    hold "$1" 0.15
    sleep 0.4
  done
}

# ---- The default game.
start_game
if [ -z "$wid" ]; then
  echo "FAIL: the packaged program opened no window named 'Puffin Volley'"
  cat "$out/stderr"
  exit 1
fi
echo "window $wid: ${WIDTH}x$HEIGHT at $X,$Y"
shot_until intro intro_shown || fail "no intro picture within 3 s"
three_presses z
shot_until match match_shown || fail "no match after three presses of Z"
# The synthesizer came from the package's own folder (and said nothing: end_game checks).
grep -qF "$work/root/usr/lib/games/puffin-volley/synth.so" "/proc/$program_pid/maps" ||
  fail "the packaged program has not loaded usr/lib/games/puffin-volley/synth.so"
end_game "the default game"

# ---- A bad key file: exit code 2, one line naming the line, and no window.
printf 'left.power = Space\nleft.jump = Jump\n' >"$out/bad-keys.txt"
(cd "$out" && exec timeout 20 "$program" --keys bad-keys.txt) >"$out/stdout" 2>"$out/stderr"
rc=$?
[ "$rc" -eq 2 ] || fail "a bad key file: exit code $rc, not 2"
[ "$(wc -l <"$out/stderr")" -eq 1 ] || fail "a bad key file: not one line on stderr: $(cat "$out/stderr")"
grep -qxF 'puffin-volley: bad-keys.txt line 2: unknown key "Jump"' "$out/stderr" ||
  fail "a bad key file: the line says '$(cat "$out/stderr")'"
[ -z "$(xdotool search --name 'Puffin Volley' 2>/dev/null)" ] || fail "a bad key file: a window opened"
echo "bad key file: $(cat "$out/stderr")"
# Without a display too: the file is read before the window system starts.
(cd "$out" && exec env -u DISPLAY timeout 20 "$program" --keys bad-keys.txt) >"$out/stdout" 2>"$out/stderr"
rc=$?
[ "$rc" -eq 2 ] || fail "a bad key file without a display: exit code $rc, not 2"
grep -qxF 'puffin-volley: bad-keys.txt line 2: unknown key "Jump"' "$out/stderr" ||
  fail "a bad key file without a display: the line says '$(cat "$out/stderr")'"

# ---- Own keys: Space is the left side's power hit, and Z is no longer.
printf '# Space for Z\nleft.power = Space\n' >"$out/keys.txt"
start_game --keys keys.txt
if [ -z "$wid" ]; then
  fail "with a key file: no window"
else
  shot_until intro intro_shown || fail "with a key file: no intro picture within 3 s"
  three_presses z
  shot match
  match_shown && fail "with a key file: Z still started a match"
  three_presses space
  shot_until match match_shown || fail "with a key file: no match after three presses of Space"
  end_game "with a key file"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s); screenshots in $out"
  exit 1
fi
echo "PASS: the packaged game starts, and takes its keys from a file"
