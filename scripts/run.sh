#!/usr/bin/env bash
# Installs what is missing, builds the player and the local services (not the
# tests), starts the music service and the room server on free ports, and
# opens the player against them. Everything started here stops when the
# player exits or this script is stopped.
# MIRELO_SKIP_BUILD=1 uses the build folder as it is.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MIRELO_BUILD_DIR:-$root/build}"
data="${MIRELO_DATA_DIR:-$build/service-data}"
if [ "${MIRELO_SKIP_BUILD:-0}" != 1 ]; then
  MIRELO_BUILD_TARGETS="mirelo mirelo-service mirelo-room" "$root/scripts/build.sh"
fi
mkdir -p "$data"

pids=()
started_pulseaudio=0
cleanup() {
  trap - EXIT INT TERM
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ "$started_pulseaudio" = 1 ]; then pulseaudio --kill >/dev/null 2>&1 || true; fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# start_service <binary> <port-key> <log> [args...]: sets `port`. Runs in this
# shell (never in a command substitution), so that `pids` keeps what it starts.
start_service() {
  local bin=$1 key=$2 log=$3; shift 3
  local fifo line fd
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  "$bin" --port 0 "$@" >"$fifo" 2>>"$log" &
  pids+=("$!")
  exec {fd}<"$fifo"
  rm -f "$fifo"
  port=""
  while IFS= read -r -t 120 -u "$fd" line; do
    case "$line" in "$key="*) port="${line#"$key="}"; break ;; esac
  done
  # Keep draining the service's output so it never blocks on a full pipe.
  cat <&"$fd" >>"$log" &
  pids+=("$!")
  exec {fd}<&-
  [ -n "$port" ] || { echo "$bin did not start; see $log" >&2; exit 1; }
}

service_bin="$build/services/musicservice/mirelo-service"
room_bin="$build/services/roomserver/mirelo-room"

if [ -z "${MIRELO_SERVICE_BASE:-}" ]; then
  echo "Starting the local music service (first start generates the demo catalogue)..."
  # Updates it offers are signed with the development key this build's player
  # trusts (made at configure time); a build given a release key has none here.
  signing=()
  dev_key="$build/update-signing/dev-update-key.pem"
  if [ -f "$dev_key" ] && grep -q '^MIRELO_UPDATE_PUBLIC_KEY:STRING=$' "$build/CMakeCache.txt"; then
    signing=(--update-key "$dev_key")
  fi
  # The demo catalogue is shared with the tests of this build folder.
  start_service "$service_bin" MIRELO_SERVICE_PORT "$data/service.log" --data-dir "$data" \
    --catalogue-dir "$build/services/musicservice/demo-catalogue" "${signing[@]}"
  export MIRELO_SERVICE_BASE="http://127.0.0.1:$port/api"
  echo "Music service: $MIRELO_SERVICE_BASE (log and SMS codes: $data/service.log)"
fi
if [ -z "${MIRELO_ROOM_SERVER:-}" ] && [ -x "$room_bin" ]; then
  start_service "$room_bin" MIRELO_ROOM_PORT "$data/room.log"
  export MIRELO_ROOM_SERVER="ws://127.0.0.1:$port"
  echo "Room server: $MIRELO_ROOM_SERVER"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found; starting Xvfb on :99"
  Xvfb :99 -screen 0 1920x1080x24 >/dev/null 2>&1 &
  pids+=("$!")
  export DISPLAY=:99
  sleep 1
fi
if ! pactl info >/dev/null 2>&1; then
  pulseaudio --start --exit-idle-time=-1 >/dev/null 2>&1 && started_pulseaudio=1
fi

# In the background, so that a signal to this script is handled at once and
# not only when the player has exited.
"$build/src/mirelo" "$@" &
player=$!
pids+=("$player")
status=0
wait "$player" || status=$?
exit "$status"
