#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Memory of a long online game: two headless runners, host and joiner, play from start-up over
# 127.0.0.1 through the runner's simulated link (30 ms each way, 10 ms jitter, 5 % loss), each
# side pressing something else every few ticks so that predictions go wrong and roll back.
# The clock runs --pace times as fast as the real one (the game is the same). Each runner's
# resident set (VmRSS) is read as its trace reaches 10, 30, 60 ... 240 minutes of game time
# (40 ms a tick), and the differences to the 10-minute figure are printed.
#   bench/online_memory.sh build/release/tools/headless/puffin-volley-headless [PACE]
# Takes 241 minutes / PACE (8 minutes at the default 30).
set -u
runner=$(realpath "$1")
pace=${2:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$runner" "$pace" "$work" <<'PY'
import os, random, re, subprocess, sys, time
runner, pace, work = sys.argv[1], int(sys.argv[2]), sys.argv[3]
minutes = [10, 30, 60, 90, 120, 150, 180, 210, 240]
# A minute more than the last reading, so that none is taken as the runners end.
ticks = (minutes[-1] + 1) * 60 * 1000 // 40
marks = {m * 60 * 1000 // 40: m for m in minutes}

def script(side, seed):
    rng = random.Random(seed)
    path = os.path.join(work, f"{side}.script")
    with open(path, "w") as f:
        t = 1
        while t <= ticks:
            n = rng.randint(3, 12)
            f.write(f"{t}-{min(t + n - 1, ticks)} {side} {rng.choice([0, 1, 2, 4, 8, 5, 9, 16])}\n")
            t += n
    return path

link = ["--net-delay", "30", "--net-jitter", "10", "--net-loss", "5", "--pace", str(pace)]
common = ["--frames", str(ticks)] + link
port = 20000 + random.randrange(20000)
host = subprocess.Popen([runner, "--host", str(port), "--script", script("L", 1)] + common,
                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
line = host.stderr.readline()
code = re.search(r"code (\w+)", line)
if not code:
    sys.exit("the host did not start: " + line)
join = subprocess.Popen([runner, "--join", f"127.0.0.1:{port}", "--code", code.group(1),
                         "--script", script("R", 2)] + common,
                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)

def rss(pid):
    for row in open(f"/proc/{pid}/status"):
        if row.startswith("VmRSS:"):
            return int(row.split()[1])
    return -1

seen = {}
count = 0
start = time.monotonic()
for _ in host.stdout:
    count += 1
    if count in marks:
        seen[marks[count]] = (rss(host.pid), rss(join.pid))
host.wait()
join.wait()
took = time.monotonic() - start
if count < ticks or host.returncode != 0 or join.returncode != 0:
    print(host.stderr.read(), join.stderr.read())
    sys.exit(f"the game stopped after {count} of {ticks} ticks")
print(f"{ticks} confirmed ticks ({minutes[-1] + 1} min of game time) in {took:.0f} s, pace {pace}")
print("game time  host VmRSS kB  joiner VmRSS kB  host - 10 min  joiner - 10 min")
for m in minutes:
    h, j = seen[m]
    print(f"{m:6d} min  {h:12d}  {j:15d}  {h - seen[10][0]:13d}  {j - seen[10][1]:15d}")
print(host.stderr.read().strip())
PY
