#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Puffin Volley and starts it, installing what is missing first.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh play
cmake --preset play >/dev/null
cmake --build --preset play -j "$(nproc)" --target puffin-volley
exec build/play/src/app/puffin-volley "$@"
