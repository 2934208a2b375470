#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the online pages' tests: the two sides' scripts (the joiner picks two players, the
# host confirms, both play), merged for the one machine, and the trace options of a match to 5
# points, over by tick 900.
#   online_scripts DIR: writes DIR/host.txt, DIR/join.txt and DIR/both.txt
# shellcheck disable=SC2034 # read by the tests that source this
online_trace=(--points-to-win 5 --frames 900 --title-fields --hash)
online_scripts() {
  printf '1 L P\n3 L P\n8 L P\n30-70 L LEFT\n75 L P\n80-120 L RIGHT+UP\n130 L P\n' >"$1/host.txt"
  printf '150-190 L LEFT\n200 L UP+P\n210-260 L RIGHT\n270 L P\n' >>"$1/host.txt"
  printf '4-6 R DOWN\n40-60 R RIGHT\n65 R UP\n70 R P\n90-140 R LEFT\n141 R P\n' >"$1/join.txt"
  printf '160-200 R RIGHT+UP\n205 R P\n220-250 R LEFT\n255 R P\n290 R P\n' >>"$1/join.txt"
  cat "$1/host.txt" "$1/join.txt" >"$1/both.txt"
}
