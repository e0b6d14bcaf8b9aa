#!/usr/bin/env bash
# Configures and builds into ./build (or $MIRELO_BUILD_DIR). Extra arguments
# go to the cmake configuration (for example --preset asan, see CMakePresets.json).
# MIRELO_BUILD_TARGETS (names separated by blanks) builds only those targets.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MIRELO_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
targets=()
for target in ${MIRELO_BUILD_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
