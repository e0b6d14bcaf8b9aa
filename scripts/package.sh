#!/usr/bin/env bash
# Builds a Debian package of the program and its local services into
# <build>/package (release build in ./build-release unless MIRELO_BUILD_DIR says
# otherwise) and prints its path.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MIRELO_BUILD_DIR:-$root/build-release}"
"$root/scripts/install-deps.sh"
if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" >/dev/null
else
  cmake --preset release -B "$build" >/dev/null
fi
cmake --build "$build" -j"$(nproc)"
mkdir -p "$build/package"
(cd "$build" && cpack -B "$build/package" >/dev/null)
ls "$build"/package/*.deb
