#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Instructions per frame of a demonstration match with its tune, counted by callgrind, split
# into the main thread, the audio thread (the synthesizer, the upsampler, the rest: mixer,
# sequencer, effects) and the other threads, with the share run inside FluidSynth's OpenMP
# region (GOMP_parallel).
#
# Two runs, each counting what it can count the same way every time:
#   - the audio: the headless runner plays FRAMES frames of a demonstration (started as the
#     title starts it, the tune from its beginning); its virtual clock hands the real mixer,
#     sequencer, FluidSynth and upsampler 40 ms of sound a frame, so every run hears the same
#     notes. Only the clock's advances (the whole audio path) and the controller's ticks are
#     counted, not start-up nor the runner's own trace.
#   - the main thread: the real program watches a replay of the same demonstration on a private
#     Xvfb server (sound through SDL's disk driver into /dev/null); counting starts once the match
#     is on the screen and lasts SECONDS of wall time; its ticks (calls of GameController::Step)
#     divide the main thread's count and the other threads'. Its audio thread is counted too,
#     per period, but under callgrind the audio runs slower than real time and so covers a
#     different stretch of the tune in each run: the runner's figure is the one to compare.
#
#   bench/callgrind_frame.sh PUFFIN_VOLLEY [FRAMES [SECONDS]]
# FRAMES defaults to 900 (the whole demonstration), SECONDS to 30. The runner is the one of the
# build folder the program was built in (tools/headless/puffin-volley-headless). Takes about 3
# minutes. Needs valgrind (not installed by scripts/install-deps.sh: only this script uses it),
# Xvfb, xdotool, ImageMagick and python3.
set -u

game=$(realpath "$1")
frames=${2:-900}
seconds=${3:-30}
runner=$(realpath "$(dirname "$game")/../../tools/headless/puffin-volley-headless")
[ -x "$runner" ] || { echo "no headless runner at $runner"; exit 1; }
work=$(mktemp -d)

xvfb_pid=
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/runner"
valgrind --tool=callgrind --separate-threads=yes --compress-strings=no --compress-pos=no \
  --toggle-collect='platform::headless::HeadlessBackend::Advance(*' \
  --toggle-collect='pv::GameController::Step(*' --callgrind-out-file="$work/runner/cg" \
  "$runner" --frames "$frames" >/dev/null 2>"$work/runner.log" ||
  { echo "the runner failed under callgrind"; cat "$work/runner.log"; exit 1; }

printf '10 L P\n12 L P\n' >"$work/script.txt"
"$runner" --from-start --frames 1300 --script "$work/script.txt" --record "$work/demo.pvr" \
  >/dev/null || { echo "the runner did not record the replay"; exit 1; }

# Without MIT-SHM: a uprobe on XShmPutImage (real_window_figures.sh places one) stops a program
# under valgrind, so the picture goes out through XPutImage, the same way in every run.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -extension MIT-SHM 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
display=$(head -n1 "$work/display")
export DISPLAY=:$display
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
export HOME=$work XDG_CONFIG_HOME=$work/config  # no settings of the player's
mkdir -p "$work/run" "$work/out"
cd "$work/run" || exit 1

valgrind --tool=callgrind --separate-threads=yes --instr-atstart=no --compress-strings=no \
  --compress-pos=no --callgrind-out-file="$work/out/cg.%p" \
  "$game" --replay "$work/demo.pvr" >/dev/null 2>"$work/valgrind.log" &
pid=$!

wid=
for _ in $(seq 1200); do
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    case "$(xdotool getwindowname "$w" 2>/dev/null)" in "Puffin Volley"*) wid=$w && break 2 ;; esac
  done
  sleep 0.1
done
[ -n "$wid" ] || { echo "no window"; exit 1; }
# The court's sky over the top of the picture: the match is on.
on=
for _ in $(seq 600); do
  import -window "$wid" "$work/poll.png" 2>/dev/null
  sky=$(convert "$work/poll.png" -crop 432x100+0+80 +repage \
    -fx 'r<0.02&&abs(g-0.5)<0.01&&b>0.98' -format '%[fx:int(w*h*mean+0.5)]' info: 2>/dev/null)
  [ "${sky:-0}" -gt 20000 ] && on=yes && break
  sleep 1
done
[ -n "$on" ] || { echo "no match picture"; exit 1; }
sleep 5  # past the opening
callgrind_control -i on "$pid" >/dev/null 2>&1
sleep "$seconds"
callgrind_control -d "$pid" >/dev/null 2>&1
callgrind_control -i off "$pid" >/dev/null 2>&1
kill -KILL "$pid"
wait "$pid" 2>/dev/null
pid=

# CALLGRIND_KEEP=DIR keeps the dumps there, for callgrind_annotate.
if [ -n "${CALLGRIND_KEEP:-}" ]; then
  mkdir -p "$CALLGRIND_KEEP/runner" "$CALLGRIND_KEEP/program"
  cp "$work"/runner/cg* "$CALLGRIND_KEEP/runner"
  cp "$work"/out/cg.* "$CALLGRIND_KEEP/program"
fi
python3 - "$work/runner" "$work/out" "$game" "$runner" <<'EOF'
import glob, os, re, sys

# One dump of one thread: self cost by (object, function), every call with its count and its
# inclusive cost, and the total.
def read(path):
    self_cost, calls, total = {}, [], 0
    ob = fn = cob = cfn = None
    call = None
    with open(path, errors='replace') as f:
        for line in f:
            line = line.rstrip('\n')
            if not line or line[0] == '#':
                continue
            if call is not None:
                parts = line.split()
                calls.append((ob, fn, cob or ob, cfn, call, int(parts[1]) if len(parts) > 1 else 0))
                call = None
                cob = cfn = None
                continue
            if line.startswith('ob='):
                ob = line[3:]
            elif line.startswith('fn='):
                fn = line[3:]
            elif line.startswith('cob='):
                cob = line[4:]
            elif line.startswith('cfn='):
                cfn = line[4:]
            elif line.startswith('calls='):
                call = int(line[6:].split()[0])
            elif line.startswith('totals:') or line.startswith('summary:'):
                total = int(line.split()[1])
            elif line[0].isdigit() or line[0] in '+-*':
                parts = line.split()
                if len(parts) > 1:
                    self_cost[(ob, fn)] = self_cost.get((ob, fn), 0) + int(parts[1])
    return self_cost, calls, total or sum(self_cost.values())

def called(calls, name):
    return sum(c[4] for c in calls if c[3] and c[3].startswith(name))
def inclusive(calls, name):
    return sum(c[5] for c in calls if c[3] and c[3].startswith(name))
def fluid(o):
    return o is not None and 'libfluidsynth' in o
def upsampler(self_cost, binary):
    return sum(v for (o, f), v in self_cost.items()
               if o == binary and f and (f.startswith('platform::Upsampler::') or
                                         f.startswith('platform::(anonymous namespace)::Dot')))
def region(self_cost, calls, total):
    if any(f and f.startswith('gomp_thread_start') for (o, f) in self_cost):
        return total  # one of the region's own workers
    return inclusive(calls, 'GOMP_parallel')

runner_dir, program_dir, game, runner = sys.argv[1:5]
STEP = 'pv::GameController::Step('
ADVANCE = 'platform::headless::HeadlessBackend::Advance('

# The runner: the audio of each frame and the controller's tick, all on its main thread.
frames = audio = synth = ups = omp = tick = 0
for path in glob.glob(os.path.join(runner_dir, 'cg*')):
    self_cost, calls, total = read(path)
    if called(calls, ADVANCE) == 0:
        continue
    frames += called(calls, STEP)
    tick += inclusive(calls, STEP)
    audio += inclusive(calls, ADVANCE)
    # What the game's own code hands FluidSynth, with all it calls in turn.
    synth += sum(c[5] for c in calls if fluid(c[2]) and c[0] == runner)
    ups += upsampler(self_cost, runner)
    omp += region(self_cost, calls, total)
if frames == 0:
    print('the runner counted no frame')
    sys.exit(1)

# The real program: the main thread and the others per tick, the audio thread per period.
dumps = [p for p in glob.glob(os.path.join(program_dir, 'cg.*')) if re.search(r'\.1-\d+$', p)]
ticks = periods = main = other = audio_thread = 0
for path in dumps:
    self_cost, calls, total = read(path)
    if called(calls, 'platform::SdlBackend::AudioTrampoline') > 0:
        periods += called(calls, 'platform::SdlBackend::AudioTrampoline')
        audio_thread += total
    elif called(calls, STEP) > 0:
        ticks += called(calls, STEP)
        main += total
    else:
        other += total
if ticks == 0:
    print('the program counted no tick')
    sys.exit(1)

M = 1e6
per = lambda v: v / frames
rows = [
    ('main thread (the program)', main / ticks),
    ('audio: synthesizer', per(synth)),
    ('audio: upsampler', per(ups)),
    ('audio: mixer, sequencer, effects', per(audio - synth - ups)),
    ('other threads (the program)', other / ticks),
]
whole = sum(v for _, v in rows)
print(f'audio: {frames} frames of the runner; main thread: {ticks} ticks of the program in '
      f'{len(dumps)} threads')
print('instructions per 40 ms frame of a demonstration with the tune:')
for label, v in rows:
    print(f'  {label:<36} {v / M:7.3f} M  {100 * v / whole:5.1f} %')
print(f'  {"all":<36} {whole / M:7.3f} M')
print(f'  {"of which in the OpenMP region":<36} {per(omp) / M:7.3f} M  {100 * per(omp) / whole:5.1f} %')
print(f'  {"the controller tick (runner)":<36} {per(tick) / M:7.3f} M')
if periods:
    print(f'  {"audio thread of the program":<36} {audio_thread / periods * 7.5 / M:7.3f} M '
          f'({periods} periods of 256 frames; 7.5 a frame)')
EOF
