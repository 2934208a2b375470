#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that are missing for building and playing ("play") or for
# building and running every test ("test"). Uses apt-get as root, or through sudo.
set -euo pipefail

play_packages=(cmake ninja-build g++ pkg-config libsdl2-dev libfluidsynth-dev libxxhash-dev
  libminiupnpc-dev libnatpmp-dev)
# The soundfont our own is cut from, and another a player may pick, for the generator and tests.
test_packages=("${play_packages[@]}" musescore-general-soundfont-small timgm6mb-soundfont clang-14
  libclang-rt-14-dev clang-format-14 clang-tidy-14 cppcheck shellcheck libgtest-dev libgmock-dev
  libbenchmark-dev libpng-dev unifont xvfb xauth xdotool openbox x11-utils imagemagick dpkg-dev
  lintian appstream desktop-file-utils man-db emscripten chromium nodejs brotli iproute2 nftables
  iptables miniupnpd-nftables libnetfilter-queue-dev coturn libgstreamer1.0-dev
  libgstreamer-plugins-bad1.0-dev libsoup-3.0-dev libjson-glib-dev gstreamer1.0-plugins-bad
  gstreamer1.0-nice)

case "${1:-}" in
  play) wanted=("${play_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  *) echo "usage: $0 play|test" >&2; exit 2 ;;
esac

# The browser tests' tools come from npm; Debian ships it apart from node, other node builds
# bring their own.
if [ "${1:-}" = test ] && ! command -v npm >/dev/null 2>&1; then
  wanted+=(npm)
fi

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
