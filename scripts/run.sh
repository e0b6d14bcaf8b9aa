#!/usr/bin/env bash
# Installs what is missing, builds, starts the local music service and the
# room server on free ports, and opens the player against them. The services
# stop when the player exits.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MIRELO_BUILD_DIR:-$root/build}"
data="${MIRELO_DATA_DIR:-$root/build/service-data}"
"$root/scripts/build.sh"
mkdir -p "$data"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT INT TERM

# start_service <binary> <port-variable> <log> [args...]: prints the port.
start_service() {
  local bin=$1 key=$2 log=$3; shift 3
  local fifo
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  "$bin" --port 0 "$@" >"$fifo" 2>>"$log" &
  pids+=("$!")
  local line port=""
  exec {fd}<"$fifo"
  rm -f "$fifo"
  while IFS= read -r -t 120 -u "$fd" line; do
    case "$line" in "$key="*) port="${line#"$key="}"; break ;; esac
  done
  # Keep draining the service's stdout so it never blocks on a full pipe.
  cat <&"$fd" >>"$log" &
  pids+=("$!")
  [ -n "$port" ] || { echo "$bin did not start; see $log" >&2; exit 1; }
  echo "$port"
}

service_bin="$build/services/musicservice/mirelo-service"
room_bin="$build/services/roomserver/mirelo-room"

if [ -z "${MIRELO_SERVICE_BASE:-}" ]; then
  echo "Starting the local music service (first start generates the demo catalogue)..."
  # The demo catalogue is shared with the tests of this build folder.
  port="$(start_service "$service_bin" MIRELO_SERVICE_PORT "$data/service.log" --data-dir "$data" \
    --catalogue-dir "$build/services/musicservice/demo-catalogue")"
  export MIRELO_SERVICE_BASE="http://127.0.0.1:$port/api"
  echo "Music service: $MIRELO_SERVICE_BASE (log and SMS codes: $data/service.log)"
fi
if [ -z "${MIRELO_ROOM_SERVER:-}" ] && [ -x "$room_bin" ]; then
  port="$(start_service "$room_bin" MIRELO_ROOM_PORT "$data/room.log")"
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
  pulseaudio --start --exit-idle-time=-1 >/dev/null 2>&1 || true
fi

"$build/src/mirelo" "$@"
