#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `cmake --install` into a fresh prefix: the program, its desktop entry and an icon of every
# size where a desktop looks for them, the entry naming what was installed.
#   install_test.sh <cmake> <build dir> <work dir>
set -euo pipefail
cmake=$1
build=$2
work=$3
prefix="$work/prefix"
rm -rf "$prefix"
mkdir -p "$work"

fail() {
  echo "install: $*" >&2
  exit 1
}

# play.sh builds the program target alone; what the install takes besides must come with it.
if [ -f "$build/build.ninja" ] && command -v ninja >/dev/null; then
  ninja -C "$build" -t commands puffin-volley >"$work/program-commands.txt" ||
    fail "ninja cannot list the commands of the program target"
  for made in puffin-volley.6 changelog; do
    grep -qE "gzip .*/$made\$" "$work/program-commands.txt" ||
      fail "building the program target alone does not make $made.gz, which the install needs"
  done
fi
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log"

[ -x "$prefix/bin/puffin-volley" ] || fail "no executable bin/puffin-volley"
[ -f "$prefix/lib/puffin-volley/synth.so" ] || fail "no synthesizer lib/puffin-volley/synth.so"

entry="$prefix/share/applications/puffin-volley.desktop"
[ -f "$entry" ] || fail "no desktop entry share/applications/puffin-volley.desktop"
for line in "Type=Application" "Name=Puffin Volley" "Exec=puffin-volley" "Icon=puffin-volley"; do
  grep -qxF "$line" "$entry" || fail "the desktop entry lacks \"$line\""
done
grep -qE '^Categories=(.*;)?Game;(.*;)?SportsGame;' "$entry" ||
  fail "the desktop entry is not in Game;SportsGame;"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
else
  echo "desktop-file-validate is not installed; the entry's own checks ran"
fi

# The PNG header: the signature, then IHDR with width, height, bit depth and colour type.
header() {
  od -An -tx1 -j0 -N26 "$1" | tr -d ' \n'
}
for side in 16 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${side}x${side}/apps/puffin-volley.png"
  [ -f "$icon" ] || fail "no icon ${side}x${side}"
  got=$(header "$icon")
  size=$(printf '%08x%08x' "$side" "$side")
  # 8 bits per channel, colour type 6: RGBA, so the background is transparent.
  want="89504e470d0a1a0a0000000d49484452${size}0806"
  [ "$got" = "$want" ] || fail "icon ${side}x${side} has the header $got, not $want"
done
echo "installed: program, synthesizer, desktop entry, icons 16 to 256"
