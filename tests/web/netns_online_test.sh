#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two Chromium pages in two homes: each page in a network namespace of its own, the meeting
# service and coturn (started by scripts/serve-online.sh, the players' one command) in a third,
# public one, and a router between them whose UDP goes through our user-space delayer. In every
# case the host's and the joiner's pages print the lines one machine prints for the same inputs:
#   lossy:       80 +- 20 ms each way and 5 % loss on the path between the homes;
#   nat:         each home behind its own NAT that maps every flow to a random port (nft
#                masquerade fully-random, nothing let in that was not asked for), so no direct
#                path can be made and the game goes through TURN, as both pages say;
#   unsignalled: the meeting service is stopped as soon as the channel is open; the game goes
#                on.
# PV_ONLINE_CASES picks others for the figures: rtt30 (30 ms each way), deep150 (150 +- 40 ms,
# 5 % loss); each case's figures are in WORK_DIR/CASE/*.json and *.err.
#
# usage: netns_online_test.sh WEB_BUILD_DIR NATIVE_BUILD_DIR [WORK_DIR]
# shellcheck source=../e2e/netns_lib.sh
. "$(dirname "$0")/../e2e/netns_lib.sh"

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
site=$(cd "$1/site" && pwd)
runner=$(realpath "$2/tools/headless/puffin-volley-headless")
delayer=$(realpath "$2/tools/link_delayer/link-delayer")
work=${3:-$(mktemp -d)}
mkdir -p "$work"
netns_require iptables nft turnserver chromium node
netns_add probe
nsx probe iptables -A FORWARD -p udp -j NFQUEUE --queue-num 0 2>/dev/null ||
  skip "this kernel has no NFQUEUE"
[ -d "$root/web/signal/node_modules/ws" ] ||
  (cd "$root/web/signal" && npm ci --no-audit --no-fund >/dev/null)
[ -d "$here/node_modules/playwright-core" ] ||
  (cd "$here" && npm ci --no-audit --no-fund >/dev/null)

read -r -a cases <<<"${PV_ONLINE_CASES:-lossy nat unsignalled}"
conditions() {
  case $1 in
    lossy) echo "--delay 80 --jitter 20 --loss 5" ;;
    nat) echo "--delay 20" ;;
    unsignalled) echo "--delay 30" ;;
    rtt30) echo "--delay 30" ;;
    deep150) echo "--delay 150 --jitter 40 --loss 5" ;;
    *) echo "no such case: $1" >&2; exit 2 ;;
  esac
}

# shellcheck source=online_lib.sh
. "$here/online_lib.sh"
online_scripts "$work"
trace=("${online_trace[@]}")
"$runner" --from-start --script "$work/both.txt" "${trace[@]}" >"$work/one.txt" ||
  fail "the one-machine run failed"

# make_case INDEX NAME: the namespaces of one case. The public side is in 198.18.0.0/15 (kept
# for tests, and no private range, as on the internet); the homes are 10.79.0.2 and 10.80.0.2.
make_case() {
  local i=$1 name=$2 t=$netns_tag
  local h=h$i j=j$i r=r$i p=p$i
  netns_add "$h"
  netns_add "$j"
  netns_add "$r"
  netns_add "$p"
  nsx "$r" sysctl -qw net.ipv4.ip_forward=1
  netns_veth "$p" "${t}p$i" "$r" "${t}q$i"
  nsx "$p" ip addr add "198.18.$i.2/24" dev "${t}p$i"
  nsx "$p" ip route add default via "198.18.$i.1"
  nsx "$r" ip addr add "198.18.$i.1/24" dev "${t}q$i"
  if [ "$name" = nat ]; then
    # home -- its NAT -- the router: the homes' own addresses are unknown past their NATs.
    local side home lan wan
    for side in h j; do
      home=$side$i
      netns_add "n$side$i"
      lan=$([ $side = h ] && echo 79 || echo 80)
      wan=19.$((2 * i + $([ $side = h ] && echo 0 || echo 1)))
      netns_veth "$home" "${t}$side$i" "n$side$i" "${t}l$side$i"
      netns_veth "n$side$i" "${t}w$side$i" "$r" "${t}o$side$i"
      nsx "$home" ip addr add "10.$lan.0.2/24" dev "${t}$side$i"
      nsx "$home" ip route add default via "10.$lan.0.1"
      nsx "n$side$i" ip addr add "10.$lan.0.1/24" dev "${t}l$side$i"
      nsx "n$side$i" ip addr add "198.$wan.2/24" dev "${t}w$side$i"
      nsx "n$side$i" ip route add default via "198.$wan.1"
      nsx "n$side$i" sysctl -qw net.ipv4.ip_forward=1
      nsx "n$side$i" nft -f - <<EOF
table ip home {
  chain outward { type nat hook postrouting priority 100; oifname "${t}w$side$i" masquerade fully-random; }
  chain inward {
    type filter hook forward priority 0; policy drop;
    ct state established,related accept
    iifname "${t}l$side$i" accept
  }
}
EOF
      nsx "$r" ip addr add "198.$wan.1/24" dev "${t}o$side$i"
    done
    way0=${t}oh$i
  else
    netns_veth "$h" "${t}h$i" "$r" "${t}a$i"
    netns_veth "$j" "${t}j$i" "$r" "${t}b$i"
    nsx "$h" ip addr add 10.79.0.2/24 dev "${t}h$i"
    nsx "$h" ip route add default via 10.79.0.1
    nsx "$j" ip addr add 10.80.0.2/24 dev "${t}j$i"
    nsx "$j" ip route add default via 10.80.0.1
    nsx "$r" ip addr add 10.79.0.1/24 dev "${t}a$i"
    nsx "$r" ip addr add 10.80.0.1/24 dev "${t}b$i"
    way0=${t}a$i
  fi
  nsx "$r" iptables -A FORWARD -p udp -j NFQUEUE --queue-num 0
  # shellcheck disable=SC2046 # the conditions are words
  netns_spawn /dev/null "$work/$name-delayer.err" "$r" "$delayer" --queue 0 --way0 "$way0" \
    --seed $((i + 1)) $(conditions "$name")
  wait_for "$work/$name-delayer.err" "on queue 0" || fail "$name: the delayer did not start"
  netns_spawn "$work/$name-online.out" "$work/$name-online.err" "$p" "$root/scripts/serve-online.sh" \
    --public "198.18.$i.2"
  echo "$spawned" >"$work/$name-online.pid"
  wait_for "$work/$name-online.out" "meetings on" 100 || fail "$name: the meeting service did not start"
  local side
  for side in h j; do
    netns_spawn "$work/$name-web$side.out" "$work/$name-web$side.err" "$side$i" \
      "$root/scripts/serve-web.sh" "$site" 0
    wait_for "$work/$name-web$side.out" "serving" || fail "$name: the page's server did not start"
  done
}

play_case() {  # INDEX NAME: NAME/{host,join}-page.txt and NAME.status
  local i=$1 name=$2 dir=$work/$2 role url host_status=0 join_status=0
  local -A pids
  mkdir -p "$dir"
  rm -f "$dir/code" "$dir/opened-host" "$dir/opened-join"
  for role in host join; do
    url=$(grep -o 'http://[0-9.:]*/' "$work/$name-web${role:0:1}.out")
    ip netns exec "$netns_tag-${role:0:1}$i" node "$here/online_page.mjs" --page "${url}runner.html" \
      --signal "ws://198.18.$i.2:7346/" --role "$role" --code-file "$dir/code" \
      --script "$work/$role.txt" --out "$dir/$role-page.txt" --opened "$dir/opened-$role" \
      --timeout 200 -- "${trace[@]}" >"$dir/$role.log" 2>&1 &
    pids[$role]=$!
  done
  if [ "$name" = unsignalled ]; then
    # Both ends have their channel: the service goes, with its TURN server.
    wait_for "$dir/opened-host" open 600 && wait_for "$dir/opened-join" open 100 &&
      kill "$(cat "$work/$name-online.pid")" && echo stopped >"$dir/service-stopped"
  fi
  wait "${pids[join]}" || join_status=$?
  wait "${pids[host]}" || host_status=$?
  echo "$host_status $join_status" >"$work/$name.status"
  case $name in
    rtt30 | deep150) play_desktop "$i" "$name" ;;
  esac
}

# play_desktop INDEX NAME: the desktop's runners over the same homes and link, on UDP, for the
# figures set beside the pages'.
play_desktop() {
  local i=$1 name=$2 dir=$work/$2 code host_pid
  : >"$dir/desktop-host.err"
  ip netns exec "$netns_tag-h$i" timeout 120 "$runner" --host --script "$work/host.txt" \
    "${trace[@]}" >"$dir/desktop-host.txt" 2>"$dir/desktop-host.err" &
  host_pid=$!
  wait_for "$dir/desktop-host.err" "$waiting" || fail "$name: no desktop host"
  code=$(code_of "$dir/desktop-host.err")
  ip netns exec "$netns_tag-j$i" timeout 120 "$runner" --join 10.79.0.2 --code "$code" \
    --script "$work/join.txt" "${trace[@]}" >"$dir/desktop-join.txt" 2>"$dir/desktop-join.err" ||
    fail "$name: the desktop joiner failed"
  wait "$host_pid" || fail "$name: the desktop host failed"
}

for i in "${!cases[@]}"; do
  make_case "$i" "${cases[$i]}"
done
pairs=()
for i in "${!cases[@]}"; do
  play_case "$i" "${cases[$i]}" &
  pairs+=($!)
done
wait "${pairs[@]}"

for i in "${!cases[@]}"; do
  # What the router forwarded of UDP for the whole game (in the nat case, all of it to and from
  # the TURN server, each leg once): the bandwidth figures of docs/online-scale.md.
  nsx "r$i" iptables -L FORWARD -v -x -n | awk -v name="${cases[$i]}" \
    '/NFQUEUE/ { print name ": the router forwarded " $1 " UDP packets, " $2 " bytes" }' |
    tee "$work/${cases[$i]}-forwarded.txt"
done
for name in "${cases[@]}"; do
  dir=$work/$name
  status=$(cat "$work/$name.status")
  [ "$status" != "77 77" ] || skip "Chromium cannot start"
  if [ "$status" != "0 0" ]; then
    fail "$name: exit $status: $(cat "$dir"/*.log "$dir"/*-page.txt.err 2>/dev/null | head -n 20)"
    continue
  fi
  cmp -s "$dir/host-page.txt" "$dir/join-page.txt" || fail "$name: the two pages differ"
  cmp -s "$work/one.txt" "$dir/host-page.txt" || fail "$name: not the one-machine game"
  paths=$(sed -n 's/.*"path": "\([a-z]*\)".*/\1/p' "$dir/host-page.txt.json" "$dir/join-page.txt.json" |
    tr '\n' ' ')
  echo "$name: paths $paths; $(grep -h 'rollback depths' "$dir"/*-page.txt.err | tr '\n' ' ')"
  if [ "$name" = nat ]; then
    [ "$paths" = "relay relay " ] || fail "nat: the game did not go through TURN ($paths)"
  else
    [ "$paths" = "direct direct " ] || fail "$name: the pages took the path $paths"
  fi
done
# The figures: the round trip each side's game measured, and its rollbacks, in the page and on
# the desktop over the same link.
for name in "${cases[@]}"; do
  case $name in
    rtt30 | deep150)
      for who in host-page.txt join-page.txt desktop-host desktop-join; do
        echo "$name: $who: $(grep -h -e 'round trip' -e 'rollback depths' "$work/$name/$who.err" |
          sed 's/^puffin-volley-headless: //' | tr '\n' ' ')"
      done
      cmp -s "$work/one.txt" "$work/$name/desktop-host.txt" || fail "$name: the desktop pair differs"
      ;;
  esac
done
if [[ " ${cases[*]} " = *" unsignalled "* ]]; then
  [ -f "$work/unsignalled/service-stopped" ] || fail "unsignalled: the service was never stopped"
fi
if [[ " ${cases[*]} " = *" lossy "* ]]; then
  grep -q 'rollbacks [1-9]' "$work/lossy/host-page.txt.err" || fail "lossy: no rollback on the host"
fi
for pid in "${netns_pids[@]}"; do
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
done
if [[ " ${cases[*]} " = *" lossy "* ]]; then
  grep -q 'lost [1-9]' "$work/lossy-delayer.err" || fail "lossy: the delayer lost nothing"
fi

netns_done
