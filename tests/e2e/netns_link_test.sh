#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The link matrix through real namespaces: for each bad link, a host and a joiner each in its
# own namespace, routed through a router namespace whose UDP goes through our userspace
# delayer (NFQUEUE; this kernel has no netem). Every pair plays the same scripts at once, and
# on every link both copies print the same confirmed lines as one machine running both
# scripts merged; the 15 s outage must be ridden out, not end the game.
#
# usage: netns_link_test.sh RUNNER LINK_DELAYER [WORK_DIR]
# shellcheck source=netns_lib.sh
. "$(dirname "$0")/netns_lib.sh"

runner=$(realpath "$1")
delayer=$(realpath "$2")
work=${3:-$(mktemp -d)}
mkdir -p "$work"
netns_require iptables
# The queue goes through iptables' NFQUEUE target, which kernels without nft's own queue
# expression still have.
netns_add probe
nsx probe iptables -A FORWARD -p udp -j NFQUEUE --queue-num 0 2>/dev/null ||
  skip "this kernel has no NFQUEUE"

# name: the delayer's conditions, each way.
links=(
  "plain:"
  "30ms:--delay 30"
  "80ms:--delay 80 --jitter 20"
  "150ms:--delay 150 --jitter 40 --loss 5"
  "250ms:--delay 250"
  "loss10:--delay 20 --jitter 10 --loss 10 --reorder 10"
  "narrow:--delay 20 --rate 24"
  "cut3s:--delay 20 --outage 3000:3000"
  "cut15s:--delay 20 --outage 3000:15000"
)

# The runner's online scripts: the joiner picks two players, the host confirms, both play.
printf '1 L P\n3 L P\n8 L P\n30-70 L LEFT\n75 L P\n80-120 L RIGHT+UP\n130 L P\n' >"$work/host.txt"
printf '150-190 L LEFT\n200 L UP+P\n210-260 L RIGHT\n270 L P\n' >>"$work/host.txt"
printf '4-6 R DOWN\n40-60 R RIGHT\n65 R UP\n70 R P\n90-140 R LEFT\n141 R P\n' >"$work/join.txt"
printf '160-200 R RIGHT+UP\n205 R P\n220-250 R LEFT\n255 R P\n290 R P\n' >>"$work/join.txt"
cat "$work/host.txt" "$work/join.txt" >"$work/both.txt"
trace=(--frames 300 --title-fields --hash)
"$runner" --from-start --script "$work/both.txt" "${trace[@]}" >"$work/one.txt" ||
  fail "the one-machine run failed"

# link INDEX NAME ARGS: host, router and joiner namespaces; the router queues the UDP it
# forwards to a delayer with ARGS.
make_link() {
  local i=$1 name=$2
  shift 2
  local h=h$i r=r$i j=j$i
  netns_add "$h"
  netns_add "$r"
  netns_add "$j"
  netns_veth "$h" "${netns_tag}h$i" "$r" "${netns_tag}a$i"
  netns_veth "$j" "${netns_tag}j$i" "$r" "${netns_tag}b$i"
  nsx "$h" ip addr add 10.79.0.2/24 dev "${netns_tag}h$i"
  nsx "$h" ip route add default via 10.79.0.1
  nsx "$j" ip addr add 10.80.0.2/24 dev "${netns_tag}j$i"
  nsx "$j" ip route add default via 10.80.0.1
  nsx "$r" ip addr add 10.79.0.1/24 dev "${netns_tag}a$i"
  nsx "$r" ip addr add 10.80.0.1/24 dev "${netns_tag}b$i"
  nsx "$r" sysctl -qw net.ipv4.ip_forward=1
  nsx "$r" iptables -A FORWARD -p udp -j NFQUEUE --queue-num 0
  # shellcheck disable=SC2086 # the link's options are words
  netns_spawn /dev/null "$work/$name-delayer.err" "$r" "$delayer" --queue 0 \
    --way0 "${netns_tag}a$i" --seed $((i + 1)) "$@"
  wait_for "$work/$name-delayer.err" "on queue 0" || fail "$name: the delayer did not start"
}

play_link() {  # INDEX NAME: writes NAME-host.txt, NAME-join.txt and NAME.status
  local i=$1 name=$2
  local host_status=0 join_status=0 code
  # An earlier run's line, with its code, must not be taken for this host's.
  rm -f "$work/$name-host.err"
  ip netns exec "$netns_tag-h$i" timeout 90 "$runner" --host --script "$work/host.txt" \
    "${trace[@]}" >"$work/$name-host.txt" 2>"$work/$name-host.err" &
  local host=$!
  wait_for "$work/$name-host.err" "$waiting" || echo "no host" >"$work/$name.status"
  code=$(code_of "$work/$name-host.err")
  ip netns exec "$netns_tag-j$i" timeout 90 "$runner" --join 10.79.0.2 ${code:+--code "$code"} \
    --script "$work/join.txt" "${trace[@]}" >"$work/$name-join.txt" 2>"$work/$name-join.err" ||
    join_status=$?
  wait "$host" || host_status=$?
  echo "$host_status $join_status" >>"$work/$name.status"
}

index=0
for link in "${links[@]}"; do
  name=${link%%:*}
  # shellcheck disable=SC2086
  make_link $index "$name" ${link#*:}
  index=$((index + 1))
done
index=0
pairs=()
for link in "${links[@]}"; do
  rm -f "$work/${link%%:*}.status"
  play_link $index "${link%%:*}" &
  pairs+=($!)
  index=$((index + 1))
done
wait "${pairs[@]}"

for link in "${links[@]}"; do
  name=${link%%:*}
  [ "$(cat "$work/$name.status")" = "0 0" ] ||
    fail "$name: exit $(cat "$work/$name.status"):" \
      "$(cat "$work/$name-host.err" "$work/$name-join.err")"
  cmp -s "$work/$name-host.txt" "$work/$name-join.txt" || fail "$name: the two copies differ"
  cmp -s "$work/one.txt" "$work/$name-host.txt" || fail "$name: not the one-machine game"
done
# The delayer did what it was asked: rollbacks where the link was slow, losses where lossy.
for name in 80ms 150ms 250ms; do
  grep -q 'rollbacks [1-9]' "$work/$name-host.err" || fail "$name: no rollback on the host"
done
for pid in "${netns_pids[@]}"; do
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
done
for name in 150ms loss10; do
  grep -q 'lost [1-9]' "$work/$name-delayer.err" || fail "$name: the delayer lost nothing"
done
for name in cut3s cut15s; do
  grep -q 'cut off [1-9]' "$work/$name-delayer.err" || fail "$name: the link was never cut"
done

netns_done
