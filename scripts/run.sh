#!/usr/bin/env bash
# Builds the program and starts a local session on loopback: the table
# server on a free port, the test hall in front of it, and vonu launched by
# the hall with its command line, in a real window (SDL's dummy driver when
# there is no display). Options after the script go to the test hall (for
# example --timeout 60, --user 1002, --players 1002:1). The session's files
# (packet key, hall folder) are made new under build/release/session.
#
#   bash scripts/run.sh              the local session
#   bash scripts/run.sh --no-build   the same without building first
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="${VONU_BUILD_DIR:-$root/build/release}"
build=1
if [ "${1:-}" = "--no-build" ]; then
  build=0
  shift
fi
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
# The recharge page's signing key of the session (16 lower-case hex digits).
recharge_key="$session/recharge.key"
(umask 077 && head -c 8 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$recharge_key")

# A free loopback port: one that nothing answers on.
port=""
for _ in $(seq 1 50); do
  p=$((20000 + RANDOM % 40000))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
    port=$p
    break
  fi
done
[ -n "$port" ] || { echo "run.sh: no free loopback port" >&2; exit 1; }

"$dir/tools/tableserver/tableserver" --key-file "$key" --port "$port" --defaults >"$session/tableserver.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done
echo "run.sh: table server on 127.0.0.1:$port (requests in $session/tableserver.log)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
  echo "run.sh: no display; the window opens on SDL's dummy driver"
fi
export VONU_PACKET_KEY_FILE="$key" VONU_RECHARGE_KEY_FILE="$recharge_key"
"$dir/tools/hall/testhall" --client "$dir/game/vonu" --root "$session/hall" \
  --host 127.0.0.1 --port "$port" "$@"
