#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Reaching a host without an address, and over IPv6, between network namespaces this test
# makes and removes.
#   LAN: three machines on one bridge. With two hosts waiting, --join alone lists both and
#   joins neither; with one, it finds it and both print the one-machine trace.
#   IPv6: two machines on a veth pair with IPv6 addresses only. The joiner reaches the
#   dual-stack host as [2001:db8:77::1]:7345, as the bare address and by a name that
#   resolves to it.
#
# usage: netns_lan_test.sh RUNNER [WORK_DIR]
# shellcheck source=netns_lib.sh
. "$(dirname "$0")/netns_lib.sh"

runner=$(realpath "$1")
work=${2:-$(mktemp -d)}
mkdir -p "$work"
netns_require ip

frames=100
"$runner" --from-start --frames $frames --hash >"$work/one.txt" || fail "the one-machine run failed"

# ---- One LAN: a bridge in its own namespace, three machines on it.
netns_add switch
nsx switch ip link add "${netns_tag}br" type bridge
nsx switch ip link set "${netns_tag}br" up
address=2
for name in first second joiner; do
  netns_add "$name"
  netns_veth "$name" "${netns_tag}${name:0:1}" switch "${netns_tag}${name:0:1}s"
  nsx switch ip link set "${netns_tag}${name:0:1}s" master "${netns_tag}br"
  nsx "$name" ip addr add "10.78.0.$address/24" broadcast 10.78.0.255 dev "${netns_tag}${name:0:1}"
  address=$((address + 1))
done

host_in() {  # NAMESPACE NAME: a host waiting there, its pid in $spawned
  netns_spawn "$work/$2.txt" "$work/$2.err" "$1" timeout 30 "$runner" --host --frames $frames --hash
  wait_for "$work/$2.err" "$waiting" || fail "$2: the host did not start"
}
host_in first first
first=$spawned
host_in second second
status=0
nsx joiner "$runner" --join --frames $frames --hash >/dev/null 2>"$work/several.err" || status=$?
[ "$status" = 1 ] || fail "two hosts: exit $status"
for ip in 10.78.0.2 10.78.0.3; do
  grep -q "^  .* at $ip:7345 (version .*, 15 points)$" "$work/several.err" ||
    fail "two hosts: $ip not listed: $(cat "$work/several.err")"
done
kill "$spawned"
wait "$spawned" 2>/dev/null

code=$(code_of "$work/first.err")
nsx joiner timeout 20 "$runner" --join ${code:+--code "$code"} --frames $frames --hash \
  >"$work/lan.txt" \
  2>"$work/lan.err" || fail "one host: the joiner failed: $(cat "$work/lan.err")"
grep -q "found .* at 10.78.0.2:7345" "$work/lan.err" || fail "one host: $(cat "$work/lan.err")"
wait "$first" || fail "one host: the host failed: $(cat "$work/first.err")"
cmp -s "$work/first.txt" "$work/lan.txt" || fail "one host: the copies differ"
cmp -s "$work/one.txt" "$work/lan.txt" || fail "one host: not the one-machine game"

# ---- IPv6 only, on a veth pair.
netns_add six
netns_add sixjoin
netns_veth six "${netns_tag}6h" sixjoin "${netns_tag}6j"
nsx six ip addr add 2001:db8:77::1/64 dev "${netns_tag}6h" nodad
nsx sixjoin ip addr add 2001:db8:77::2/64 dev "${netns_tag}6j" nodad
netns_hosts sixjoin "2001:db8:77::1 beach-hut"
for way in "[2001:db8:77::1]:7345" "2001:db8:77::1" "beach-hut"; do
  host_in six six
  host=$spawned
  code=$(code_of "$work/six.err")
  nsx sixjoin timeout 20 "$runner" --join "$way" ${code:+--code "$code"} --frames $frames \
    --hash >"$work/sixjoin.txt" \
    2>"$work/sixjoin.err" || fail "$way: the joiner failed: $(cat "$work/sixjoin.err")"
  wait "$host" || fail "$way: the host failed: $(cat "$work/six.err")"
  grep -qx ".*: over IPv6: \[2001:db8:77::1\]:7345" "$work/six.err" ||
    fail "$way: the host did not name its IPv6 address: $(cat "$work/six.err")"
  cmp -s "$work/six.txt" "$work/sixjoin.txt" || fail "$way: the copies differ"
  cmp -s "$work/one.txt" "$work/sixjoin.txt" || fail "$way: not the one-machine game"
done

netns_done
