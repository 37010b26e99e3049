#!/usr/bin/env bash
# Builds the program and starts a local session on loopback: the table
# server on a free port of its choosing, playing this game with three robot
# seats, the test hall in front of it, and vonu launched by the hall with
# its command line, in a real window (SDL's dummy driver when there is no
# display). The player presses start and plays with the mouse. The
# session's files (packet key, hall folder, the game's program folder with
# its ini and logs, the server's log, a replay of every round) are made new
# under build/release/session.
#
#   bash scripts/run.sh                          the local session
#   bash scripts/run.sh --match                  the same in a match room
#   bash scripts/run.sh --no-build               the same without building first
#   bash scripts/run.sh --autoplay --rounds 20   20 rounds that play by themselves
#
# --autoplay sets the game's test switch [AI] nextReady (each round starts
# by itself after the result, and auto-play comes on and off) and asks the
# server for short waits and to start the first round once the player has
# entered; --rounds N ends the session after N rounds. Each seat then
# starts with 10,000,000 silver where a played session gives 10,000, so that
# a long run never leaves the player short of the room's stake (the game
# would stop at the safe box's take board and wait for the player). Every
# other option goes to the test hall (for example --timeout 60, --user 1002,
# --players 1002:1, --match).
#
# VONU_CLOCK_RATE=N (an integer from 1 to 16), set in the environment,
# reaches the game through the hall and makes its clock run N times the real
# one: every wait of the game's own (the deal, the turn clock, the next
# start) lasts 1/N as long, so that a long unattended soak fits in a working
# session, for example
#   VONU_CLOCK_RATE=8 bash scripts/run.sh --autoplay --rounds 1000
# The table server is told the rate (--clock-rate N) and keeps pace: its
# wait for the deal and its robots' delays are 1/N as long. Its time-outs
# for a player who did not act, the hall and the game's connection keep
# real time. A value that is not a rate from 1 to 16 leaves both at 1 (the
# game says so in its log).
#
# The session ends with the hall (the game's exit notice, --timeout), after
# its rounds, or with Ctrl-C; either way the table server prints its line
# "tableserver: R rounds, T turns, X refused", nothing of the session is
# left running, not even a game that started itself again after a lost
# connection, and the status is 0 only when the hall or the rounds ended it
# and the server refused nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="${VONU_BUILD_DIR:-$root/build/release}"
build=1
if [ "${1:-}" = "--no-build" ]; then
  build=0
  shift
fi
match=0
autoplay=0
rounds=""
hall_options=()
own_chair=0
named_players=0
own_silver=0
while [ $# -gt 0 ]; do
  case "$1" in
    --autoplay) autoplay=1 ;;
    --rounds)
      if [ $# -lt 2 ] || ! [[ "$2" =~ ^[1-9][0-9]*$ ]]; then
        echo "run.sh: --rounds needs a count of rounds" >&2
        exit 2
      fi
      rounds="$2"
      shift
      ;;
    *)
      case "$1" in
        --match) match=1 ;;
        --players) named_players=1 ;;
        --silver) own_silver=1 ;;
        --chair) if [ $# -ge 2 ]; then own_chair="$2"; fi ;;
      esac
      hall_options+=("$1")
      ;;
  esac
  shift
done
# The hall seats the three robots at the other chairs, and every seat
# carries the silver the played table starts with, unless told otherwise.
seat_silver=10000
if [ "$autoplay" = 1 ]; then seat_silver=10000000; fi
if [ "$named_players" = 0 ]; then
  winds=(东风 南风 西风 北风)
  robots=""
  for chair in 0 1 2 3; do
    if [ "$chair" != "$own_chair" ]; then
      robots+="${robots:+,}$((1002 + chair)):$chair:${winds[$chair]}:$seat_silver"
    fi
  done
  hall_options+=(--players "$robots")
fi
if [ "$own_silver" = 0 ]; then hall_options+=(--silver "$seat_silver"); fi
if [ "$build" = 1 ]; then
  "$root/scripts/deps.sh"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$dir" -j "$(nproc)" --target vonu tableserver testhall
fi

session="$dir/session"
rm -rf "$session"
mkdir -p "$session/hall" "$session/game" "$session/replays"
chmod 700 "$session" "$session/hall"
# The game's program folder (its ini, logs, temp/ and replays/) is the
# session's own; its skin stays beside the executable.
export VONU_HOME="$session/game"
game_ini="$VONU_HOME/vonu.ini"
if [ "$autoplay" = 1 ]; then
  printf '[AI]\nnextReady=1\n' >"$game_ini"
fi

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
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  wait 2>/dev/null || true
}
trap stop_session EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

server_options=(--key-file "$key" --port 0 --play --replays "$session/replays" --start-silver "$seat_silver")
if [ "$match" = 1 ]; then server_options+=(--match); fi
if [ "$autoplay" = 1 ]; then server_options+=(--quick --start-first); fi
if [ -n "$rounds" ]; then server_options+=(--rounds "$rounds"); fi
if [[ "${VONU_CLOCK_RATE:-}" =~ ^([1-9]|1[0-6])$ ]]; then server_options+=(--clock-rate "$VONU_CLOCK_RATE"); fi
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
if [[ "${VONU_CLOCK_RATE:-}" =~ ^([1-9]|1[0-6])$ ]]; then
  echo "run.sh: VONU_CLOCK_RATE=$VONU_CLOCK_RATE: the game's clock runs that many times the real one"
elif [ -n "${VONU_CLOCK_RATE+set}" ]; then
  echo "run.sh: VONU_CLOCK_RATE=\"$VONU_CLOCK_RATE\" is not a rate from 1 to 16: the clock runs in real time"
fi
export VONU_PACKET_KEY_FILE="$key"
# The game's ini holds its match-room switch.
"$dir/tools/hall/testhall" --client "$dir/game/vonu" --root "$session/hall" \
  --host 127.0.0.1 --port "$port" --game-ini "$game_ini" "${hall_options[@]}" &
hall=$!
set +m
# The session ends with the hall, or with the server once its rounds are
# played; the other one is stopped then.
status=0
ended=""
wait -n -p ended "$hall" "$server" || status=$?
server_status=0
if [ "$ended" = "$server" ]; then
  server=""
  server_status=$status
  status=0
  stop_session
else
  kill "$server" 2>/dev/null || true
  wait "$server" || server_status=$?
  server=""
  stop_session
fi
summary=$(grep '^tableserver: [0-9]* rounds, ' "$log" | tail -n 1 || true)
if [ -n "$summary" ]; then echo "$summary"; fi
echo "run.sh: replays in $session/replays"
if [ "$status" = 0 ] && [ "$server_status" != 0 ]; then status=1; fi
exit "$status"
