#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Processor use of a match with the tune, in the browser against the desktop game, in one run:
# the desktop program under a private Xvfb server (audio to SDL's disk driver, so the mixer and
# the synthesizer run at their real pace) and the page in headless Chromium. Each plays a
# one-player match (three presses of Z), nobody touching the left puffin, for 20 s; the figure is
# the processor seconds of every process of each over that time.
#   bench/web_cpu.sh [RELEASE_BUILD_DIR] [WEB_BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
release=$(realpath "${1:-$root/build/release}")
web=$(realpath "${2:-$root/build/web}")
# shellcheck disable=SC2034  # the shared functions below use these
program=$release/src/app/puffin-volley
out=$(mktemp -d /tmp/pv-web-cpu.XXXXXX)
trap 'rm -rf "$out"' EXIT
# shellcheck source=tests/e2e/xvfb_lib.sh
source "$root/tests/e2e/xvfb_lib.sh"
seconds=20

# Processor ticks of a process and its children that still run.
tree_ticks() {
  local total=0 pid
  for pid in $1 $(pgrep -P "$1" || true); do
    if [ -r "/proc/$pid/stat" ]; then
      # Fields 14 and 15: user and system time; the name in field 2 has no spaces here.
      total=$((total + $(awk '{ print $14 + $15 }' "/proc/$pid/stat")))
    fi
  done
  echo "$total"
}

start_game_display
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
launch_game "Puffin Volley" || true
[ -n "$wid" ] || { echo "the desktop game did not open its window:" >&2; cat "$out/stderr" >&2; exit 1; }
sleep 6
for _ in 1 2 3; do
  xdotool key --window "$wid" z
  sleep 0.9
done
sleep 2
before=$(tree_ticks "$program_pid")
sleep "$seconds"
after=$(tree_ticks "$program_pid")
hz=$(getconf CLK_TCK)
desktop=$(awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.3f", t / hz / s }')
stop_game_and_display || true
program_pid=
# shellcheck disable=SC2034
xvfb_pid=
trap 'rm -rf "$out"' EXIT

measured=$(node "$root/bench/web_cpu.mjs" "$web/site" "$seconds")
browser=$(head -n 1 <<<"$measured")
awk -v d="$desktop" -v b="$browser" 'BEGIN {
  printf "desktop game: %.1f %% of one core\nbrowser page: %.1f %% of one core\n", d * 100, b * 100
  printf "ratio browser/desktop: %.2f\nthe browser'"'"'s busiest threads:\n", b / d }'
tail -n +2 <<<"$measured"
