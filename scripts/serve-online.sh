#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Online play's services in one command: the meeting service (web/signal), where two pages meet,
# and STUN and TURN through coturn, which carries a game when no direct path can be made.
#   scripts/serve-online.sh [--public ADDRESS] [--port 7346] [--turn-port 3478] [--no-turn]
# ADDRESS is where players reach this machine (default: its first address); the pages learn
# the STUN and TURN addresses from the meeting service. The two share a secret made for this
# run: the service hands each page TURN credentials that run out, made from it, and coturn checks
# them against it (its REST-API scheme). The secret is in no command line and no log, and its
# files are gone once both have read them. Stops both on Ctrl+C or SIGTERM.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
public=
port=7346
turn_port=3478
turn=1
listen=
while [ $# -gt 0 ]; do
  case $1 in
    --public) public=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    --turn-port) turn_port=$2; shift 2 ;;
    --listen) listen=$2; shift 2 ;;
    --no-turn) turn=0; shift ;;
    *) echo "usage: $0 [--public ADDRESS] [--port 7346] [--turn-port 3478] [--listen ADDRESS] [--no-turn]" >&2
       exit 2 ;;
  esac
done
[ -n "$public" ] || public=$(hostname -I 2>/dev/null | awk '{print $1}')
[ -n "$public" ] || public=127.0.0.1
if [ "$turn" = 1 ] && ! command -v turnserver >/dev/null; then
  echo "serve-online.sh: no turnserver (apt-get install coturn), so no STUN and TURN" >&2
  turn=0
fi
signal=$root/web/signal
[ -d "$signal/node_modules/ws" ] || (cd "$signal" && npm ci --no-audit --no-fund >/dev/null)

private=$(mktemp -d)
chmod 700 "$private"
pids=()
stop() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$private"
}
trap stop EXIT
# started LOG PATTERN: waits (5 s at most) for the last process started to write PATTERN into
# LOG; what it wrote, and the end, if it stopped first.
started() {
  local _
  for _ in $(seq 50); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    kill -0 "${pids[-1]}" 2>/dev/null || { cat "$1" >&2; exit 1; }
    sleep 0.1
  done
}
trap 'exit 0' INT TERM HUP

service_args=(--port "$port")
[ -n "$listen" ] && service_args+=(--listen "$listen")
if [ "$turn" = 1 ]; then
  (umask 077 && head -c 32 /dev/urandom | base64 >"$private/secret")
  # Peers on this machine's own networks are no players: the relay is kept off them unless the
  # public address is itself one of them (a test's or a LAN's).
  deny=()
  case $public in
    10.* | 192.168.* | 172.1[6-9].* | 172.2[0-9].* | 172.3[01].* | 127.*) ;;
    *) deny=("denied-peer-ip=10.0.0.0-10.255.255.255" "denied-peer-ip=172.16.0.0-172.31.255.255"
         "denied-peer-ip=192.168.0.0-192.168.255.255") ;;
  esac
  (umask 077 && {
    echo "listening-port=$turn_port"
    [ -n "$listen" ] && echo "listening-ip=$listen"
    echo "realm=puffinvolley"
    echo "use-auth-secret"
    echo "static-auth-secret=$(cat "$private/secret")"
    echo "fingerprint"
    echo "no-cli"
    echo "no-tls"
    echo "no-dtls"
    echo "no-multicast-peers"
    echo "denied-peer-ip=0.0.0.0-0.255.255.255"
    printf '%s\n' "${deny[@]}"
    echo "userdb=$private/turndb"
    echo "pidfile=$private/turnserver.pid"
    echo "log-file=stdout"
    echo "simple-log"
  } >"$private/turnserver.conf")
  turnserver -c "$private/turnserver.conf" >"$private/turn.log" 2>&1 &
  pids+=($!)
  started "$private/turn.log" "Total General servers"
  service_args+=(--stun "$public:$turn_port" --turn "$public:$turn_port"
    --turn-secret-file "$private/secret")
  echo "STUN and TURN on $public:$turn_port (coturn)"
fi
node "$signal/server.mjs" "${service_args[@]}" >"$private/service.log" 2>&1 &
pids+=($!)
started "$private/service.log" "meetings on"
grep "meetings on" "$private/service.log"
# Both have read the secret: its files go.
rm -f "$private/secret" "$private/turnserver.conf"
wait -n "${pids[@]}"
