#!/usr/bin/env bash
# Runs every test headless (offscreen, null-sink audio, private keyring) and
# exits non-zero on any failure. scripts/test-sanitize.sh runs the same suite
# built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MIRELO_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
# shellcheck source=/dev/null
. "$root/scripts/test-env.sh"
cd "$build"
exec "$root/scripts/with-keyring.sh" ctest --output-on-failure -j2 "$@"
