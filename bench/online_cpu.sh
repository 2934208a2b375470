#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Processor use of the real program under a private Xvfb server with the built-in tune: one copy
# alone, then two copies playing online over 127.0.0.1 (host and joiner). Nobody presses
# anything, so each runs the title and then the demonstration; after the title's wait each
# process's threads are measured over 30 s (schedstat: nanoseconds on a processor), as a share
# of one core.
#   bench/online_cpu.sh build/release/src/app/puffin-volley
# Needs Xvfb, xdotool and python3; takes about two minutes.
set -u
game=$(realpath "$1")
work=$(mktemp -d)
# A settings file of its own: the window place a player (or another run) saved would change
# the picture's size and with it the figures.
export XDG_CONFIG_HOME="$work/config"
port=$((20000 + RANDOM % 20000))
pids=()
cleanup() {
  for p in "${pids[@]}"; do
    kill "$p" 2>/dev/null
  done
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
DISPLAY=:$(head -n1 "$work/display")
export DISPLAY
export SDL_AUDIODRIVER=dummy
mkdir -p "$work/run" # no "bgm" here: the built-in tune plays
cd "$work/run" || exit 1

# The threads of each process given, over $1 seconds; each process's sum, then all of them.
cpu_share() {
  python3 - "$@" <<'EOF'
import os, sys, time
secs, pids = float(sys.argv[1]), sys.argv[2:]
def threads(pid):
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
a, ta, t0 = {p: threads(p) for p in pids}, {p: process(p) for p in pids}, time.monotonic()
time.sleep(secs)
b, tb, t1 = {p: threads(p) for p in pids}, {p: process(p) for p in pids}, time.monotonic()
everything = 0
for p in pids:
    for tid in sorted(b[p], key=int):
        # A thread that started meanwhile (the audio output opens when a sound starts) counts
        # from nothing.
        d = 100 * (b[p][tid][1] - a[p].get(tid, ('', 0))[1]) / 1e9 / (t1 - t0)
        if d >= 0.005:
            print(f'    {b[p][tid][0]:<14} {d:6.2f} %')
    # The process's own count keeps the time of threads that ended meanwhile (the audio output
    # closes when it rests).
    total = 100 * (tb[p] - ta[p]) / (t1 - t0)
    print(f'  process {p}: {total:.2f} % of one core')
    everything += total
print(f'  all: {everything:.2f} % of one core over {t1 - t0:.1f} s')
EOF
}

echo "one machine:"
"$game" >/dev/null 2>&1 &
pids=($!)
sleep 18
cpu_share 30 "${pids[0]}"
kill "${pids[0]}"
wait "${pids[0]}" 2>/dev/null

echo "online over 127.0.0.1 (host, then joiner):"
"$game" --host "$port" --no-router >/dev/null 2>"$work/host.err" &
pids=($!)
# The joiner gives the invite code the host's caption shows.
code=
for _ in $(seq 100); do
  for w in $(xdotool search --pid "${pids[0]}" 2>/dev/null); do
    code=$(xdotool getwindowname "$w" 2>/dev/null | sed -n 's/.*, code \([A-Z0-9]\{6\}\)$/\1/p')
    [ -n "$code" ] && break
  done
  [ -n "$code" ] && break
  sleep 0.05
done
[ -n "$code" ] || { echo "the host's caption shows no code"; exit 1; }
"$game" --join "127.0.0.1:$port" --code "$code" >/dev/null 2>"$work/join.err" &
pids+=($!)
sleep 18
for p in "${pids[@]}"; do
  kill -0 "$p" 2>/dev/null || {
    echo "a copy ended early: $(cat "$work/host.err" "$work/join.err")"
    exit 1
  }
done
cpu_share 30 "${pids[@]}"
