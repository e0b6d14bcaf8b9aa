#!/usr/bin/env bash
# Builds the program, the local services and the tests with AddressSanitizer
# and UndefinedBehaviorSanitizer into ./build-sanitize (or $MIRELO_BUILD_DIR)
# and runs every test headless (offscreen, null-sink audio, private keyring).
# Exits non-zero on any failure or sanitizer finding.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export MIRELO_BUILD_DIR="${MIRELO_BUILD_DIR:-$root/build-sanitize}"
# shellcheck source=/dev/null
. "$root/scripts/sanitizer-env.sh"
"$root/scripts/build.sh" -DMIRELO_SANITIZE=ON -DMIRELO_BUILD_BENCH=OFF
# shellcheck source=/dev/null
. "$root/scripts/test-env.sh"
cd "$MIRELO_BUILD_DIR"
exec "$root/scripts/with-keyring.sh" ctest --output-on-failure -j2 "$@"
