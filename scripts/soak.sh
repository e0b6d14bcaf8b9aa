#!/usr/bin/env bash
# Builds the program with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ and runs the soak (scripts/soak.py) against the local music
# service and room server, on a virtual screen with audio into a null sink.
#   scripts/soak.sh [--minutes N] [--seed N]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export MIRELO_BUILD_DIR="${MIRELO_BUILD_DIR:-$root/build-sanitize}"
# shellcheck source=/dev/null
. "$root/scripts/sanitizer-env.sh"
"$root/scripts/build.sh" -DMIRELO_SANITIZE=ON -DMIRELO_BUILD_BENCH=OFF
# shellcheck source=/dev/null
. "$root/scripts/test-env.sh"
QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1920x1080x24" \
  python3 "$root/scripts/soak.py" --build "$MIRELO_BUILD_DIR" "$@"
