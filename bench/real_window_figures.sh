#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program's figures under a private Xvfb server, measured from outside the game:
#   - processor use over 30 s of a demonstration with its music, at the default 432 x 304 and
#     with the client area at 1280 x 800;
#   - processor use over 30 s paused in a one-player match (the tune plays on) and paused on the
#     title (no tune: the audio path's own cost), each thread apart;
#   - frame pacing over 20 s of that match: the times of the game's calls of XShmPutImage (the
#     software renderer handing a finished picture to the X server), taken by a kernel uprobe;
#   - peak resident memory (VmHWM) at the end of that run;
#   - start to first presented frame: the game's exec to its first XShmPutImage.
# The floor, a bare SDL2 program presenting 432 x 304 at 25 frames a second (bench/floor.cpp),
# is measured in the same run the same way (processor use, peak memory, first frame), and the
# summary at the end gives each figure's median with its ratio to the floor's.
# Sound goes through SDL's dummy driver, which calls the game's audio callback at a device's
# pace and throws the samples away, so the figures hold all of the synthesis and the mixing.
# Needs root (the uprobe), perf, Xvfb, xdotool, ImageMagick and python3; takes about 12 minutes
# with RUNS=3 and should run on an otherwise quiet machine.
#
#   bench/real_window_figures.sh PUFFIN_VOLLEY [RUNS [FLOOR]]
# FLOOR defaults to bench/pv_floor of the build folder the program was built in.
set -u

game=$(realpath "$1")
runs=${2:-3}
floor=$(realpath "${3:-$(dirname "$game")/../../bench/pv_floor}")
[ -x "$floor" ] || { echo "no floor program at $floor"; exit 1; }
work=$(mktemp -d)
# A settings file of its own, new for each start: the window place a player or an earlier
# start saved (the 1280 x 800 runs) would change the picture's size and with it the figures.
export XDG_CONFIG_HOME="$work/config"
lib=/usr/lib/x86_64-linux-gnu/libXext.so.6
probe=probe_libXext:XShmPutImage

xvfb_pid=
pid=
added_probe=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$added_probe" ] && perf probe -q -d "$probe"
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

if ! perf probe -l 2>/dev/null | grep -q "$probe"; then
  perf probe -q -x "$lib" XShmPutImage || { echo "cannot place a uprobe on XShmPutImage"; exit 1; }
  added_probe=yes
fi
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
display=$(head -n1 "$work/display")
export DISPLAY=:$display
export SDL_AUDIODRIVER=dummy
mkdir -p "$work/run"  # no "bgm" here: the built-in tune plays
cd "$work/run" || exit 1

start_game() {
  rm -rf "$XDG_CONFIG_HOME"  # each start as the first: no window place saved by the last
  "$game" >/dev/null 2>&1 &
  pid=$!
  wid=
  for _ in $(seq 100); do
    for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
      [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "Puffin Volley" ] && wid=$w && break 2
    done
    sleep 0.05
  done
  [ -n "$wid" ] || { echo "no window"; exit 1; }
}
stop_game() {
  kill "$pid"
  wait "$pid"
  pid=
}
press() {
  xdotool keydown "$1"
  sleep 0.15
  xdotool keyup "$1"
  sleep 0.4
}
# Waits up to $1 seconds for the court's sky over the top of the picture.
wait_match() {
  for _ in $(seq $(($1 * 2))); do
    import -window "$wid" "$work/poll.png" 2>/dev/null
    sky=$(convert "$work/poll.png" -crop 432x100+0+80 +repage \
      -fx 'r<0.02&&abs(g-0.5)<0.01&&b>0.98' -format '%[fx:int(w*h*mean+0.5)]' info:)
    [ "$sky" -gt 20000 ] && return 0
    sleep 0.5
  done
  echo "no match picture"
  return 1
}

# Processor time of each thread over $2 seconds (schedstat: nanoseconds on a processor), as a
# share of one core; the last line is the sum.
cpu_share() {
  python3 - "$1" "$2" <<'EOF'
import os, sys, time
pid, secs = sys.argv[1], float(sys.argv[2])
def threads():
    out = {}
    for tid in os.listdir(f'/proc/{pid}/task'):
        try:
            ns = int(open(f'/proc/{pid}/task/{tid}/schedstat').read().split()[0])
            out[tid] = (open(f'/proc/{pid}/task/{tid}/comm').read().strip(), ns)
        except OSError:
            pass
    return out
def process(pid):
    # utime and stime of every thread, ended ones too, in seconds
    fields = open(f'/proc/{pid}/stat').read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')
a, ta, t0 = threads(), process(pid), time.monotonic()
time.sleep(secs)
b, tb, t1 = threads(), process(pid), time.monotonic()
for tid in sorted(b, key=int):
    # A thread that started meanwhile (the audio output opens when a sound starts) counts from
    # nothing.
    d = 100 * (b[tid][1] - a.get(tid, ('', 0))[1]) / 1e9 / (t1 - t0)
    if d >= 0.005:
        print(f'    {b[tid][0]:<14} {d:6.2f} %')
# The process's own count keeps the time of threads that ended meanwhile (the audio output
# closes when it rests).
total = 100 * (tb - ta) / (t1 - t0)
print(f'  {total:.2f} % of one core over {t1 - t0:.1f} s')
EOF
}
# As cpu_share, keeping the total in $work/fig.LABEL and each thread's in $work/fig.LABEL.THREAD.
keep_share() {  # pid, seconds, label
  cpu_share "$1" "$2" | tee "$work/share.txt"
  awk '/% of one core/ { print $1 }' "$work/share.txt" >>"$work/fig.$3"
  awk -v base="$work/fig.$3" '!/of one core/ { print $2 >> (base "." $1) }' "$work/share.txt"
}
keep_memory() {  # pid, label: VmHWM in MB
  awk '/VmHWM/ { print $2 / 1024 }' "/proc/$1/status" >>"$work/fig.$2"
}

# Intervals between the uprobe's hits in a perf data file, in ms, one a line.
intervals() {
  perf script -i "$1" -F time 2>/dev/null | tr -d ': ' | awk 'NR > 1 { print ($1 - p) * 1000 } { p = $1 }'
}
summary() {  # label: min, median and max of the numbers on standard input
  sort -n | awk -v label="$1" '{ a[NR] = $1 }
    END { printf "  %s: %d, min %.2f, median %.2f, max %.2f\n", label, NR, a[1],
          (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2), a[NR] }'
}

demonstration() {  # client width, height
  start_game
  xdotool windowsize "$wid" "$1" $(($2 + 20))
  sleep 16  # the intro and the title's wait
  wait_match 10 || exit 1
  sleep 2
  keep_share "$pid" 30 "demo-$1x$2"
  stop_game
}

for i in $(seq "$runs"); do
  echo "floor, 432 x 304 at 25 frames a second, run $i:"
  "$floor" >/dev/null 2>&1 &
  pid=$!
  sleep 4
  keep_share "$pid" 30 floor
  keep_memory "$pid" floor-memory
  echo "  peak resident memory: $(tail -n1 "$work/fig.floor-memory") MB"
  stop_game
done

for i in $(seq "$runs"); do
  echo "demonstration with music, 432 x 304, run $i:"
  demonstration 432 304
done
for i in $(seq "$runs"); do
  echo "demonstration with music, 1280 x 800, run $i:"
  demonstration 1280 800
done

for i in $(seq "$runs"); do
  echo "one-player match, run $i:"
  start_game
  xdotool windowfocus --sync "$wid"
  sleep 0.5
  press z
  press z
  press z
  wait_match 5 || exit 1
  sleep 3  # past the opening
  perf record -q -k CLOCK_MONOTONIC -e "$probe" -p "$pid" -o "$work/pacing.data" -- sleep 20 \
    2>/dev/null
  intervals "$work/pacing.data" | summary "frame intervals (ms)"
  # The six 200 ms frames of the slow motion after a point, and the frame that follows them at
  # once, apart.
  intervals "$work/pacing.data" | awk '$1 > 100 { slow = 1; next } slow { slow = 0; next } { print }' |
    summary "frame intervals outside the slow motion after a point (ms)"
  xdotool key Escape
  sleep 2
  echo "  paused, the tune playing:"
  keep_share "$pid" 30 paused-match
  keep_memory "$pid" match-memory
  echo "  peak resident memory: $(tail -n1 "$work/fig.match-memory") MB"
  stop_game
done

for i in $(seq "$runs"); do
  echo "paused on the title (no tune), run $i:"
  start_game
  xdotool windowfocus --sync "$wid"
  sleep 0.5
  press z
  press z
  sleep 1
  xdotool key Escape
  sleep 2
  keep_share "$pid" 30 paused-title
  stop_game
done

first_frame() {  # program, its process name: ms from its exec to its first XShmPutImage
  rm -rf "$XDG_CONFIG_HOME"
  perf record -q -a -k CLOCK_MONOTONIC -e sched:sched_process_exec -e "$probe" -o "$work/start.data" \
    -- timeout -s TERM 1.5 "$1" >/dev/null 2>&1
  perf script -i "$work/start.data" -F comm,pid,time,event 2>/dev/null |
    awk -v comm="$2" '$1 == comm && /sched_process_exec/ && !e { e = $3 + 0; p = $2 }
         $2 == p && /XShmPutImage/ && e && !f { f = $3 + 0 }
         END { if (f) printf "%.1f\n", (f - e) * 1000 }'
}
echo "start to first presented frame, game and floor in turn, $((runs * 5)) runs each after one not counted"
for i in $(seq 0 $((runs * 5))); do
  g=$(first_frame "$game" puffin-volley)
  f=$(first_frame "$floor" pv_floor)
  if [ "$i" -gt 0 ]; then
    [ -n "$g" ] && echo "$g" >>"$work/fig.first-frame"
    [ -n "$f" ] && echo "$f" >>"$work/fig.floor-first-frame"
  fi
done
summary "game, ms" <"$work/fig.first-frame"
summary "floor, ms" <"$work/fig.floor-first-frame"

median() {
  sort -n "$1" | awk '{ a[NR] = $1 } END { if (NR) print (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2) }'
}
echo
echo "summary (medians of the runs; ratios to the floor's figure of the same run):"
floor_cpu=$(median "$work/fig.floor")
floor_mem=$(median "$work/fig.floor-memory")
floor_start=$(median "$work/fig.floor-first-frame")
printf "  %-44s %8.2f %%\n" "floor: processor, presenting" "$floor_cpu"
printf "  %-44s %8.2f MB\n" "floor: peak resident memory" "$floor_mem"
printf "  %-44s %8.2f ms\n" "floor: start to first frame" "$floor_start"
line() {  # label, file, the floor's figure, unit
  [ -s "$2" ] || return 0
  awk -v l="$1" -v v="$(median "$2")" -v f="$3" -v u="$4" \
    'BEGIN { printf "  %-44s %8.2f %-3s %6.2f x the floor\n", l, v, u, v / f }'
}
line "demonstration with music, 432 x 304" "$work/fig.demo-432x304" "$floor_cpu" "%"
line "demonstration with music, 1280 x 800" "$work/fig.demo-1280x800" "$floor_cpu" "%"
line "paused in a match, the tune playing" "$work/fig.paused-match" "$floor_cpu" "%"
line "paused on the title, nothing sounding" "$work/fig.paused-title" "$floor_cpu" "%"
line "peak resident memory in a match" "$work/fig.match-memory" "$floor_mem" "MB"
line "start to first frame" "$work/fig.first-frame" "$floor_start" "ms"
for f in "$work"/fig.demo-432x304.* "$work"/fig.paused-*.*; do
  [ -e "$f" ] || continue
  name=${f#"$work"/fig.}
  printf "  %-44s %8.2f %%\n" "  ${name%%.*}: thread ${name#*.}" "$(median "$f")"
done
