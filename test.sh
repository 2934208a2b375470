#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and runs every test of Puffin Volley, installing what is missing first:
#   format  - every C++ file under src/, tests/, tools/ and bench/ as clang-format 14 leaves it;
#   analysis - clang-tidy, cppcheck and shellcheck with no finding (scripts/check-analysis.sh);
#   asan    - every unit and whole-program test under AddressSanitizer and UBSan, then each
#             fuzzer for a bounded time;
#   release - the game, the tools and the benchmarks, the real-window tests under Xvfb and the
#             real-audio test;
#   tsan    - the three race tests under ThreadSanitizer: the music player's stop, the audio
#             output's rest and wake, a socket's watch thread;
#   web     - the browser build: its headless runner's traces under node against the native
#             runner's and the golden ones, and the game's page in Chromium.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh test

jobs=$(nproc)
fuzz_seconds=${PV_FUZZ_SECONDS:-30}
# Each step says when it began, so a slow one shows.
step() { printf '\n=== %s (%s)\n' "$*" "$(date +%T)"; }

step "format"
./scripts/check-format.sh

step "analysis"
./scripts/check-analysis.sh

step "asan: build"
cmake --preset asan -DPV_FUZZ_SECONDS="$fuzz_seconds" >/dev/null
cmake --build --preset asan -j "$jobs"
step "asan: unit and whole-program tests"
ctest --preset asan -j "$jobs" -L unit
step "asan: fuzzers (${fuzz_seconds} s each)"
ctest --preset asan -j "$jobs" -L fuzz

step "release: build"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
step "release: real window and real audio"
ctest --preset release -L e2e

step "tsan: build and run the race tests"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -L tsan

step "web: build, the wasm runner's traces and the game in Chromium"
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
tests/web/web_test.sh build/web build/release

step "all tests passed"
