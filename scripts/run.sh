#!/usr/bin/env bash
# Builds the program and starts a local session on loopback: the table
# server on a free port of its choosing, the test hall in front of it, and vonu launched by
# the hall with its command line, in a real window (SDL's dummy driver when
# there is no display). Options after the script go to the test hall (for
# example --timeout 60, --user 1002, --players 1002:1, --match). The
# session's files (packet key, hall folder, the server's log) are made new
# under build/release/session.
#
#   bash scripts/run.sh              the local session
#   bash scripts/run.sh --match      the same in a match room
#   bash scripts/run.sh --no-build   the same without building first
#
# The session ends with the hall (the game's exit notice, --timeout) or with
# Ctrl-C; either way the table server stops and nothing of the session is
# left running, not even a game that started itself again after a lost
# connection.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="${VONU_BUILD_DIR:-$root/build/release}"
build=1
if [ "${1:-}" = "--no-build" ]; then
  build=0
  shift
fi
match=0
for a in "$@"; do
  if [ "$a" = "--match" ]; then match=1; fi
done
if [ "$build" = 1 ]; then
  "$root/scripts/deps.sh"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$dir" -j "$(nproc)" --target vonu tableserver testhall
fi

session="$dir/session"
rm -rf "$session"
mkdir -p "$session/hall"
chmod 700 "$session" "$session/hall"

# The packet key table the server and the game share: new for each session,
# readable by the owner only.
key="$session/packet.key"
(umask 077 && head -c 512 /dev/urandom >"$key")

server=""
hall=""
# Stops what the session started: the hall's process group (the hall, the
# game and any game it relaunched), asked first and then made to, and the
# table server.
stop_session() {
  trap - EXIT INT TERM
  if [ -n "$hall" ]; then
    kill -TERM -- "-$hall" 2>/dev/null || true
    for _ in $(seq 1 30); do
      kill -0 -- "-$hall" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL -- "-$hall" 2>/dev/null || true
  fi
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  wait 2>/dev/null || true
}
trap stop_session EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

server_options=(--key-file "$key" --port 0 --defaults)
if [ "$match" = 1 ]; then server_options+=(--match); fi
# The server and the hall get process groups of their own: Ctrl-C reaches
# this script alone, which ends the session in order (the game, then the
# server), and the game and any game it starts again share the hall's.
log="$session/tableserver.log"
: >"$log"
set -m
"$dir/tools/tableserver/tableserver" "${server_options[@]}" >"$log" 2>&1 &
server=$!
# The server takes a free port and names it once it listens; the session
# goes on only then. A server that ended (a bad key, no port) stops it here
# with the server's own words. The wait is long, for a busy machine.
port=""
for _ in $(seq 1 600); do
  port=$(sed -n 's/^tableserver: listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$log")
  [ -n "$port" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ] || ! kill -0 "$server" 2>/dev/null; then
  echo "run.sh: the table server is not serving:" >&2
  cat "$log" >&2
  exit 1
fi
echo "run.sh: table server on 127.0.0.1:$port (requests in $log)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
  echo "run.sh: no display; the window opens on SDL's dummy driver"
fi
export VONU_PACKET_KEY_FILE="$key"
# The game's ini in its program folder holds its match-room switch.
game_ini="${VONU_HOME:-$dir/game}/vonu.ini"
"$dir/tools/hall/testhall" --client "$dir/game/vonu" --root "$session/hall" \
  --host 127.0.0.1 --port "$port" --game-ini "$game_ini" "$@" &
hall=$!
set +m
status=0
wait "$hall" || status=$?
exit "$status"
