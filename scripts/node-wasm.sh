#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a program of the web build under node, as a command-line program: Debian's emscripten
# 3.1.6 loader finds its modules through NODE_PATH and needs node's own fetch left off.
exec env NODE_PATH=/usr/share/nodejs node --no-experimental-fetch "$@"
