#!/usr/bin/env bash
# Builds the screenshot tool and renders the main window, its pages and
# dialogs in both themes to <build>/screenshots/<name>-<theme>.png.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MIRELO_BUILD_DIR:-$root/build}"
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target mirelo-screenshot -j2
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
exec "$build/tools/screenshot/mirelo-screenshot" "${1:-$build/screenshots}"
