# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash disable=SC2034,SC2154  # shares its variables with the test that sources it
# Shared by the real-window tests: a private Xvfb server, finding windows, screenshots and
# counting pixels in them. Sourced, not run; the caller sets $out (the artifact folder) first.
# Regions are ImageMagick geometries, WxH+X+Y.

failures=0

# The game's settings come from a fresh folder for each start and its language from the C
# locale, never from the machine's.
export XDG_CONFIG_HOME="${out:?}/config"
rm -rf "$XDG_CONFIG_HOME"
unset LC_ALL
export LC_MESSAGES=C
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

have_xvfb() { command -v Xvfb >/dev/null && command -v xdotool >/dev/null; }

# Ends the test as skipped where there is no Xvfb or xdotool, and fails it where a tool for the
# screenshots (the rest of the arguments) is missing. What the test checked before ($1, empty for
# nothing) still counts: a failure there fails the test instead.
need_xvfb() {  # checks that ran, tools...
  local ran=$1 tool
  shift
  if ! have_xvfb; then
    echo "SKIP: Xvfb or xdotool is not installed${ran:+; $ran ran}"
    [ "$failures" -eq 0 ] || exit 1
    exit 77
  fi
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
  done
}

# Ends a process of ours: asked first, forced after 5 s.
stop_process() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}

# Waits up to $2 tenths of a second for child $1 to end and sets exit_code to its exit code,
# or to nothing if it is still running.
wait_for_exit() {
  exit_code=
  for _ in $(seq "$2"); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      exit_code=$?
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Starts Xvfb on a display it picks itself (so parallel tests never share one) and sets
# DISPLAY and xvfb_pid; exits the test if no server comes up.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$out/display" \
    2>"$out/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$out/display" ] && break
    sleep 0.05
  done
  if [ ! -s "$out/display" ]; then
    echo "FAIL: Xvfb did not start"
    cat "$out/xvfb.log"
    exit 1
  fi
  DISPLAY=:$(head -n1 "$out/display")
  export DISPLAY
}

# Starts a real window manager (openbox) on the display, with no session manager and its own
# empty configuration folder, and sets wm_pid; exits the test if it does not come up.
start_openbox() {
  mkdir -p "$out/openbox-config"
  XDG_CONFIG_HOME="$out/openbox-config" openbox --sm-disable >"$out/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  echo "FAIL: openbox did not start"
  cat "$out/openbox.log"
  exit 1
}

# Starts the private server for a test of the game and sees that the game ($program_pid) and the
# server go when the test does, however it ends. The display is the only one the game can use.
start_game_display() {
  xvfb_pid=
  program_pid=
  trap stop_game_and_display EXIT
  start_xvfb
  unset SDL_VIDEODRIVER WAYLAND_DISPLAY
}
stop_game_and_display() {
  [ -n "$program_pid" ] && stop_process "$program_pid"
  [ -n "$xvfb_pid" ] && stop_process "$xvfb_pid"
}

# Starts the game ($program) in $out, a folder without a "bgm" file so the built-in tune plays,
# with the options $2..., and finds its window titled $1; sets program_pid and wid (empty when no
# window came up). A shell starts background commands with SIGINT ignored, and an ignored signal
# stays ignored; the player's terminal delivers it, so it is reset here.
launch_game() {  # caption, options...
  local caption=$1
  shift
  rm -rf "$XDG_CONFIG_HOME"
  (cd "$out" && exec env --default-signal=INT,TERM,HUP "$program" "$@") >"$out/stdout" \
    2>"$out/stderr" &
  program_pid=$!
  wid=$(find_window "$caption")
}

# Without the game's first window there is nothing more to test: ends the test with what the
# program said.
need_window() {  # caption
  [ -n "$wid" ] && return 0
  echo "FAIL: no window named '$1'"
  cat "$out/stderr"
  exit 1
}

# Waits up to 15 s (a loaded machine) for the game to end after $1 (a signal, the exit item) and
# checks it went with exit code 0 and said nothing in $out/${2}stdout and $out/${2}stderr.
check_quiet_end() {  # how, [output prefix]
  local prefix=${2:-}
  wait_for_exit "$program_pid" 150
  if [ -z "$exit_code" ]; then
    fail "$1 did not end the program within 15 s"
    stop_process "$program_pid"
  elif [ "$exit_code" -ne 0 ]; then
    fail "$1: exit code $exit_code"
  fi
  [ -s "$out/${prefix}stdout" ] && fail "$1 run wrote to stdout: $(head -c 200 "$out/${prefix}stdout")"
  [ -s "$out/${prefix}stderr" ] && fail "$1 run wrote to stderr: $(head -c 400 "$out/${prefix}stderr")"
  program_pid=
}

# A key held down as a player holds it: the game reads which keys are down once a frame.
hold() {  # key, seconds
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}

# The window whose title is exactly $1, waiting up to 20 s for a loaded machine to start it
# (xdotool's own name search does not match UTF-8 titles).
find_window() {
  for _ in $(seq 400); do
    for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
      if [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ]; then
        echo "$w"
        return 0
      fi
    done
    sleep 0.05
  done
  return 1
}

# Waits up to 10 s for window $wid's title to become $1.
caption_becomes() {
  for _ in $(seq 200); do
    [ "$(xdotool getwindowname "$wid")" = "$1" ] && return 0
    sleep 0.05
  done
  return 1
}

shot() { import -window root "$out/$1.png"; }

# Takes screenshot $1 again until the check (the rest of the arguments) holds, for up to 10 s;
# a loaded machine may take a while to draw.
shot_until() {
  local name=$1
  shift
  for _ in $(seq 50); do
    shot "$name"
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

# Pixels darker than the threshold in a region of a screenshot.
dark_pixels() {
  convert "$out/$1.png" -crop "$2" +repage -colorspace Gray -threshold 40% \
    -format '%[fx:int(w*h*(1-mean)+0.5)]' info:
}

# Pixels of a region for which an fx expression of r, g, b (0 to 1) holds.
pixels_where() {  # screenshot, region, expression
  convert "$out/$1.png" -crop "$2" +repage -fx "$3" -format '%[fx:int(w*h*mean+0.5)]' info:
}

# Pixels that differ between two screenshots in a region.
changed_pixels() {
  convert "$out/$1.png" -crop "$3" +repage "$out/$1-crop.png"
  convert "$out/$2.png" -crop "$3" +repage "$out/$2-crop.png"
  compare -metric AE "$out/$1-crop.png" "$out/$2-crop.png" null: 2>&1 | cut -d' ' -f1
}

# The menu titles of window geometry $X $Y $WIDTH: runs of columns of the bar holding dark
# pixels, split at gaps of 8 or more. Prints "start end" per title, in window coordinates.
menu_titles() {
  convert "$out/$1.png" -crop "${WIDTH}x${bar_height}+$X+$Y" +repage -colorspace Gray \
    -threshold 40% -negate -scale "${WIDTH}x1!" -depth 8 txt:- |
    awk -F'[,:() ]+' 'NR > 1 { dark = ($4 + 0) > 0
        if (dark) { if (start < 0 || $1 - last >= 8) { if (start >= 0) print start, last; start = $1 } last = $1 } }
      BEGIN { start = -1 } END { if (start >= 0) print start, last }'
}
