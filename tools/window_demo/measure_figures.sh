#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window system's user-level figures under a private Xvfb server, on the window demo:
# the renderer chosen; processor use over 20 s of the idle loop and of presenting a changing
# 432 x 304 picture every 40 ms (utime + stime from /proc/PID/stat, after 3 s of settling);
# resident memory (VmRSS, VmHWM); and the time from process start to the first picture, each
# run and the median.
#
# usage: measure_figures.sh WINDOW_DEMO [SECONDS] [START_RUNS]
set -u
demo=$1
seconds=${2:-20}
runs=${3:-11}
tmp=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$tmp/display" 2>/dev/null &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 100); do
  [ -s "$tmp/display" ] && break
  sleep 0.05
done
DISPLAY=:$(head -n1 "$tmp/display")
export DISPLAY
tick=$(getconf CLK_TCK)

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
status_kb() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }

measure() {  # label, demo arguments...
  local label=$1
  shift
  "$demo" --seconds $((seconds + 5)) "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep 3
  local before
  before=$(cpu_ticks $pid)
  sleep "$seconds"
  local after rss hwm
  after=$(cpu_ticks $pid)
  rss=$(status_kb $pid VmRSS)
  hwm=$(status_kb $pid VmHWM)
  kill $pid 2>/dev/null
  wait $pid 2>/dev/null
  awk -v l="$label" -v t=$((after - before)) -v s="$seconds" -v hz="$tick" -v r="$rss" -v h="$hwm" \
    'BEGIN { printf "%-8s %5.2f%% of one core over %d s (%d ticks); VmRSS %.1f MB, VmHWM %.1f MB\n",
             l, 100 * t / (s * hz), s, t, r / 1024, h / 1024 }'
}

"$demo" --print-renderer --seconds 1
measure idle
measure present --present
"$demo" --time-start "$runs"
