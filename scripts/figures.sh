#!/usr/bin/env bash
# Builds the player and prints its start-up, memory, CPU, frame-time and
# click-to-sound figures (scripts/figures.py), measured on a virtual screen
# (Xvfb, Mesa's software OpenGL) with audio into a null sink.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MIRELO_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
# shellcheck source=/dev/null
. "$root/scripts/test-env.sh"
export MIRELO_BUILD_DIR="$build"
QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1920x1080x24" \
  python3 "$root/scripts/figures.py" --build "$build" "$@"
