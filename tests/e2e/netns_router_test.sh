#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A host at home behind a router that runs Debian's miniupnpd with NAT (nft masquerade), and a
# joiner outside that can reach only the router's public address. The host asks the router
# (UPnP, and NAT-PMP alone), says the address to pass on, the joiner plays with nothing set up
# by hand, both print the one-machine trace, and the mapping is gone when the host ends. With
# the daemon stopped the host says the router did not forward the port, and the router lets
# nobody in; behind a second NAT it says another router stands in front and what to do; with
# no route out at all it says so at once. Everything lives in namespaces this test makes and
# removes.
#
# usage: netns_router_test.sh RUNNER [WORK_DIR]
# shellcheck source=netns_lib.sh
. "$(dirname "$0")/netns_lib.sh"

runner=$(realpath "$1")
work=${2:-$(mktemp -d)}
mkdir -p "$work"
netns_require nft miniupnpd

# miniupnpd forwards only for a public outside address, so the outside link has one; these
# namespaces have no way out of the machine.
outside=11.77.0
netns_add router
netns_add home
netns_add away
inner=${netns_tag}ri
outer=${netns_tag}ro
netns_veth home "${netns_tag}h" router "$inner"
netns_veth away "${netns_tag}a" router "$outer"
nsx home ip addr add 10.77.0.2/24 dev "${netns_tag}h"
nsx home ip route add default via 10.77.0.1
nsx router ip addr add 10.77.0.1/24 dev "$inner"
nsx router ip addr add "$outside.1/24" dev "$outer"
nsx away ip addr add "$outside.2/24" dev "${netns_tag}a"
nsx router sysctl -qw net.ipv4.ip_forward=1
# A home router: the inside goes out masqueraded, nothing comes in unless it answers what went
# out or miniupnpd's chains let it.
nsx router nft -f - <<NFT || fail "the router's rules were refused"
table inet filter {
  chain miniupnpd { }
  chain prerouting_miniupnpd { }
  chain postrouting_miniupnpd { }
  chain forward {
    type filter hook forward priority 0; policy drop;
    ct state established,related accept
    iifname "$inner" accept
    jump miniupnpd
  }
  chain prerouting {
    type nat hook prerouting priority -100;
    jump prerouting_miniupnpd
  }
  chain postrouting {
    type nat hook postrouting priority 100;
    jump postrouting_miniupnpd
    oifname "$outer" masquerade
  }
}
NFT

daemon_pid=
start_daemon() {  # upnp yes|no
  cat >"$work/miniupnpd.conf" <<CONF
ext_ifname=$outer
listening_ip=$inner
enable_natpmp=yes
enable_upnp=$1
secure_mode=yes
system_uptime=yes
lease_file=$work/leases
allow 1024-65535 10.77.0.0/24 1024-65535
deny 0-65535 0.0.0.0/0 0-65535
CONF
  rm -f "$work/miniupnpd.pid" "$work/leases"
  netns_spawn "$work/miniupnpd-$1.log" "$work/miniupnpd-$1.log" \
    router miniupnpd -f "$work/miniupnpd.conf" -d \
    -P "$work/miniupnpd.pid"
  daemon_pid=$spawned
  wait_for "$work/miniupnpd-$1.log" "Listening for NAT-PMP" || fail "miniupnpd did not start"
}
stop_daemon() {
  kill "$daemon_pid" 2>/dev/null
  wait "$daemon_pid" 2>/dev/null
}
forwarded() { nsx router nft list chain inet filter prerouting_miniupnpd | grep -q 'dport 7345'; }
# until_forwarded yes|no: true once the router's rules say so (the daemon's rules can land a
# moment after its answer on a busy machine).
until_forwarded() {
  local i
  for ((i = 0; i < 100; ++i)); do
    if forwarded; then [ "$1" = yes ] && return 0; else [ "$1" = no ] && return 0; fi
    sleep 0.1
  done
  return 1
}

frames=100
"$runner" --from-start --frames $frames --hash >"$work/one.txt" || fail "the one-machine run failed"

# play NAME: the host at home with --router, the joiner away knocking at the router.
play() {
  local name=$1
  netns_spawn "$work/$name-host.txt" "$work/$name-host.err" \
    home timeout 30 "$runner" --host --router --frames $frames --hash
  local host=$spawned
  wait_for "$work/$name-host.err" "tell the other player: $outside.1:7345" 80 ||
    fail "$name: the host did not name the router's address: $(cat "$work/$name-host.err")"
  until_forwarded yes || fail "$name: the router forwards nothing: $(nsx router nft list ruleset)"
  local code
  code=$(code_of "$work/$name-host.err")
  nsx away timeout 20 "$runner" --join "$outside.1" ${code:+--code "$code"} \
    --frames $frames --hash \
    >"$work/$name-join.txt" 2>"$work/$name-join.err" ||
    fail "$name: the joiner failed: $(cat "$work/$name-join.err")"
  wait "$host" || fail "$name: the host failed: $(cat "$work/$name-host.err")"
  cmp -s "$work/$name-host.txt" "$work/$name-join.txt" || fail "$name: the copies differ"
  cmp -s "$work/one.txt" "$work/$name-host.txt" || fail "$name: not the one-machine game"
  until_forwarded no || fail "$name: the mapping outlived the game"
}

start_daemon yes
play upnp
stop_daemon
start_daemon no
play natpmp
stop_daemon

# No daemon: the host says so, and the joiner is not let in.
netns_spawn /dev/null "$work/none-host.err" \
  home timeout 30 "$runner" --host --router --frames $frames
host=$spawned
wait_for "$work/none-host.err" "$waiting" || fail "no daemon: the host did not start"
code=$(code_of "$work/none-host.err")
status=0
nsx away timeout 20 "$runner" --join "$outside.1" ${code:+--code "$code"} --frames $frames \
  >/dev/null \
  2>"$work/none-join.err" || status=$?
if [ "$status" != 1 ] || ! grep -q "no answer from $outside.1:7345" "$work/none-join.err"; then
  fail "without a mapping the joiner got in, or failed otherwise ($status):" \
    "$(cat "$work/none-join.err")"
fi
wait_for "$work/none-host.err" \
  "the router did not forward UDP port 7345 (no router answered UPnP or NAT-PMP)" 100 ||
  fail "without the daemon the host said: $(cat "$work/none-host.err")"
kill "$host" 2>/dev/null

# A machine with no route out has no router to ask: it says so at once, and quietly.
netns_spawn /dev/null "$work/noroute.err" away timeout 30 "$runner" --host --router --frames 5
wait_for "$work/noroute.err" "the router did not forward UDP port 7345 (this machine has no" 20 ||
  fail "without a route the host said: $(cat "$work/noroute.err")"
[ "$(wc -l <"$work/noroute.err")" = 2 ] || fail "without a route: $(cat "$work/noroute.err")"
kill "$spawned" 2>/dev/null

# Double NAT: "away" becomes the provider's router, a second NAT in front of the home one,
# whose outside address is now a private one. miniupnpd answers but cannot forward from
# there: the host is told that another router stands in front and what to do instead.
provider=11.78.0
nsx router ip addr flush dev "$outer"
nsx router ip addr add 172.31.77.1/24 dev "$outer"
nsx router ip route add default via 172.31.77.2
nsx away ip addr flush dev "${netns_tag}a"
nsx away ip addr add 172.31.77.2/24 dev "${netns_tag}a"
netns_add net
netns_veth away "${netns_tag}w" net "${netns_tag}n"
nsx away ip addr add "$provider.1/24" dev "${netns_tag}w"
nsx net ip addr add "$provider.2/24" dev "${netns_tag}n"
nsx away ip route add default via "$provider.2"
nsx away sysctl -qw net.ipv4.ip_forward=1
nsx away nft -f - <<NFT || fail "the provider's rules were refused"
table ip provider {
  chain postrouting {
    type nat hook postrouting priority 100;
    oifname "${netns_tag}w" masquerade
  }
}
NFT
for upnp in yes no; do
  start_daemon $upnp
  netns_spawn /dev/null "$work/double-$upnp.err" home timeout 30 "$runner" --host --router \
    --frames $frames
  host=$spawned
  wait_for "$work/double-$upnp.err" "another router stands in front of it" 100 ||
    fail "double NAT, UPnP $upnp: the host said: $(cat "$work/double-$upnp.err")"
  grep -q "play over IPv6, or forward UDP port 7345 on the outer router to this router" \
    "$work/double-$upnp.err" ||
    fail "double NAT, UPnP $upnp: no way out named: $(cat "$work/double-$upnp.err")"
  kill "$host" 2>/dev/null
  stop_daemon
done

netns_done
