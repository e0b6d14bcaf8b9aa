#!/usr/bin/env bash
# Builds the screenshot tool and renders the main window, its pages and
# dialogs in both themes to <build>/screenshots/<name>-<theme>.png.
#
# The pictures are taken on a virtual X screen (Xvfb) with Mesa's software
# OpenGL, so that shader effects (icon tints, masks, blurs, shadows) are drawn
# as on a desktop. Without xvfb-run the "offscreen" platform is used, whose
# software renderer leaves those effects out.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MIRELO_BUILD_DIR:-$root/build}"
out="${1:-$build/screenshots}"
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target mirelo-screenshot -j2
tool="$build/tools/screenshot/mirelo-screenshot"
if command -v xvfb-run >/dev/null 2>&1; then
  QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1920x1080x24" "$tool" "$out"
fi
echo "xvfb-run not found: using the offscreen platform (no shader effects)" >&2
QT_QPA_PLATFORM=offscreen exec "$tool" "$out"
