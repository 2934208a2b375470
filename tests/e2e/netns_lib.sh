#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the network-namespace tests: a check that this machine lets us make namespaces
# (else the test says so on one line and is skipped), names no other run can share, and the
# removal of every namespace, link and process the test made, on every way out.
#
# A test sources this, calls netns_require, makes namespaces with netns_add and veth pairs
# with netns_veth, runs commands in them with nsx, starts background processes in them with
# netns_spawn, and calls fail/netns_done.
set -u

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A short tag for this run: interface names have at most 15 characters.
netns_tag=pv$(printf '%04x' $(($$ % 65536)))
netns_made=()
netns_pids=()
spawned=

netns_cleanup() {
  local pid ns
  for pid in "${netns_pids[@]}"; do
    kill "$pid" 2>/dev/null
  done
  for pid in "${netns_pids[@]}"; do
    wait "$pid" 2>/dev/null
  done
  # Deleting a namespace takes its veth ends with it, and their peers in the others.
  for ns in "${netns_made[@]}"; do
    ip netns del "$ns" 2>/dev/null
    rm -rf "/etc/netns/$ns"
  done
}
trap netns_cleanup EXIT
trap 'exit 1' INT TERM HUP

skip() {
  echo "SKIP: $*"
  exit 77
}

# Skips unless we may make network namespaces and have the tools named.
netns_require() {
  local tool
  [ "$(id -u)" = 0 ] || skip "network namespaces need root"
  for tool in ip "$@"; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
  ip netns add "${netns_tag}probe" 2>/dev/null ||
    skip "this machine does not allow network namespaces"
  ip netns del "${netns_tag}probe"
}

# netns_add NAME: the namespace $netns_tag-NAME with its loopback up.
netns_add() {
  local ns=$netns_tag-$1
  ip netns add "$ns" || { echo "FAIL: cannot make namespace $ns"; exit 1; }
  netns_made+=("$ns")
  ip -n "$ns" link set lo up
}

# netns_hosts NAME LINE...: the /etc/hosts that programs in the namespace see (ip netns exec
# puts /etc/netns/NS/hosts in its place), so a name resolves there alone.
netns_hosts() {
  local dir=/etc/netns/$netns_tag-$1
  shift
  mkdir -p "$dir"
  printf '%s\n' "$@" >"$dir/hosts"
}

# netns_veth NAME_A IF_A NAME_B IF_B: a veth pair between two namespaces, both ends up.
netns_veth() {
  local a=$netns_tag-$1 b=$netns_tag-$3
  ip link add "$2" type veth peer name "$4" || { echo "FAIL: cannot make veth $2"; exit 1; }
  ip link set "$2" netns "$a"
  ip link set "$4" netns "$b"
  ip -n "$a" link set "$2" up
  ip -n "$b" link set "$4" up
}

# nsx NAME COMMAND...: runs COMMAND in namespace $netns_tag-NAME.
nsx() {
  local ns=$netns_tag-$1
  shift
  ip netns exec "$ns" "$@"
}

# netns_spawn OUT ERR NAME COMMAND...: COMMAND in namespace NAME in the background, its pid
# kept for the clean-up and in $spawned (the command's own: ip execs it), its standard output
# in OUT and its errors in ERR.
netns_spawn() {
  local out=$1 err=$2 ns=$netns_tag-$3 file
  shift 3
  # What an earlier run left there must not be read as this one's before the spawned process
  # has opened them (the work folder may outlive a run).
  for file in "$out" "$err"; do
    [ -f "$file" ] && rm -f "$file"
  done
  ip netns exec "$ns" "$@" >"$out" 2>"$err" &
  spawned=$!
  netns_pids+=("$spawned")
}

# wait_for FILE PATTERN [TENTHS]: true once FILE has a line matching PATTERN.
wait_for() {
  local tenths=${3:-100} i
  for ((i = 0; i < tenths; ++i)); do
    grep -q -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# A waiting host's whole line on its standard error, the invite code included (the line can
# reach the file in pieces).
# shellcheck disable=SC2034 # read by the tests that source this
waiting='waiting on port 7345, code [A-Z0-9]\{6\}$'

# code_of ERR_FILE: the invite code a waiting host named on its standard error.
code_of() {
  sed -n 's/.*waiting on port [0-9]*, code \([A-Za-z0-9]*\).*/\1/p' "$1" | head -n 1
}

netns_done() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "PASS"
  exit 0
}
