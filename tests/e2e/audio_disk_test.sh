#!/usr/bin/env bash
# The real audio output under SDL's disk driver: the tune alone, the effects alone and both
# together must be heard in what the device wrote, and a run that plays nothing must not be.
#   audio_disk_test.sh <audio_check> <work dir>
set -euo pipefail
check=$1
work=$2
mkdir -p "$work"
cd "$work"  # no "bgm" file here: the built-in tune plays
rm -f bgm

run() {  # mode, seconds, minimum heard share
  local file="$work/$1.raw"
  rm -f "$file"
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$file" SDL_VIDEODRIVER=dummy \
    "$check" "$1" "$2" "$file" "$3" 2>/dev/null
}

run music 4 0.9
run effects 3 0.9
run both 3 0.9
# Silence rests the output: no callbacks, and the next effect is heard (its latency printed).
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/rest.raw" SDL_VIDEODRIVER=dummy "$check" rest
if run none 2 0.1; then
  echo "a run that played nothing was heard" >&2
  exit 1
fi
echo "audio heard"
