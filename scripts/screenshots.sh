#!/usr/bin/env bash
# Builds the screenshot tool and renders the main window, its pages and
# dialogs in both themes and both languages to <build>/screenshots/
# <name>-<theme>.png and <name>-<theme>-en.png (or the folder given as the
# first argument).
#
# The local music service is started on a free port so that the pages show
# its demo catalogue (set MIRELO_SERVICE_BASE to use another service).
# The pictures are taken on a virtual X screen (Xvfb) with Mesa's software
# OpenGL, so that shader effects (icon tints, masks, blurs, shadows) are drawn
# as on a desktop. Without xvfb-run the "offscreen" platform is used, whose
# software renderer leaves those effects out.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MIRELO_BUILD_DIR:-$root/build}"
out="${1:-$build/screenshots}"
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target mirelo-screenshot mirelo-service -j2

scratch="$(mktemp -d)"
service_pid=""
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT INT TERM

if [ -z "${MIRELO_SERVICE_BASE:-}" ]; then
  mkfifo "$scratch/port"
  # The listen-together pictures log in with the demo account.
  MIRELO_SCREENSHOT_DEMO_PASSWORD="$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"
  export MIRELO_SCREENSHOT_DEMO_PASSWORD
  "$build/services/musicservice/mirelo-service" --port 0 --quiet --data-dir "$scratch/service" \
    --catalogue-dir "$build/services/musicservice/demo-catalogue" \
    --demo-password "$MIRELO_SCREENSHOT_DEMO_PASSWORD" \
    >"$scratch/port" 2>"$scratch/service.log" &
  service_pid=$!
  exec {fd}<"$scratch/port"
  port=""
  while IFS= read -r -t 120 -u "$fd" line; do
    case "$line" in MIRELO_SERVICE_PORT=*) port="${line#MIRELO_SERVICE_PORT=}"; break ;; esac
  done
  [ -n "$port" ] || { echo "the music service did not start:" >&2; cat "$scratch/service.log" >&2; exit 1; }
  export MIRELO_SERVICE_BASE="http://127.0.0.1:$port/api"
fi

# A null audio sink for the player, as in the tests.
# shellcheck source=/dev/null
. "$root/scripts/test-env.sh"

tool="$build/tools/screenshot/mirelo-screenshot"
command -v xvfb-run >/dev/null 2>&1 \
  || echo "xvfb-run not found: using the offscreen platform (no shader effects)" >&2
for language in zh en; do
  if command -v xvfb-run >/dev/null 2>&1; then
    MIRELO_LANGUAGE=$language QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1080x24" "$tool" "$out"
  else
    MIRELO_LANGUAGE=$language QT_QPA_PLATFORM=offscreen "$tool" "$out"
  fi
done
