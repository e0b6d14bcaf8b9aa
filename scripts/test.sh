#!/usr/bin/env bash
# Builds the program, the local services and every test with AddressSanitizer
# and UndefinedBehaviorSanitizer into ./build-sanitize (or $MIRELO_BUILD_DIR)
# and runs the whole suite headless (offscreen, null-sink audio, private
# keyring). Exits non-zero on any failure or sanitizer finding.
# MIRELO_SANITIZE=OFF runs the same suite on the regular build in ./build.
# Failed tests are not retried, with one exception: now and then
# LeakSanitizer's own exit-time scan crashes ("Tracer caught signal 11",
# "LeakSanitizer has encountered a fatal error") after every test function of
# a binary passed. Such a binary, and only such a binary, runs once more.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${MIRELO_SANITIZE:-ON}" = "OFF" ]; then
  export MIRELO_BUILD_DIR="${MIRELO_BUILD_DIR:-$root/build}"
  "$root/scripts/build.sh" --preset dev
else
  export MIRELO_BUILD_DIR="${MIRELO_BUILD_DIR:-$root/build-sanitize}"
  # shellcheck source=/dev/null
  . "$root/scripts/sanitizer-env.sh"
  "$root/scripts/build.sh" --preset asan
fi
# The fuzz targets have a clang build folder of their own; the suite runs each briefly.
"$root/scripts/fuzz.sh" --build-only
# shellcheck source=/dev/null
. "$root/scripts/test-env.sh"
cd "$MIRELO_BUILD_DIR"
"$root/scripts/with-keyring.sh" ctest --output-on-failure -j2 "$@" && exit 0
"$root/scripts/lsan-crash-rerun.sh" Testing/Temporary
