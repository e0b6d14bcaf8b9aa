#!/usr/bin/env bash
# Builds the Debian package from a built tree, unpacks it into a scratch root
# and checks what it holds: the program and both services, the desktop entry
# and metainfo (both validated), the icon in every size, and dependencies
# found by dpkg-shlibdeps. Usage: checkpackage.sh <build folder>
set -euo pipefail
build="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || {
  cat "$scratch/cpack.log"
  exit 1
}
deb="$(ls "$scratch"/out/*.deb)"
dpkg -x "$deb" "$scratch/root"
fail=0
expect() {
  if [ ! -e "$scratch/root/$1" ]; then
    echo "missing from the package: $1"
    fail=1
  fi
}
for program in mirelo mirelo-service mirelo-room; do
  expect "usr/bin/$program"
done
expect usr/share/applications/org.mirelo.Mirelo.desktop
expect usr/share/metainfo/org.mirelo.Mirelo.metainfo.xml
for size in 16 22 24 32 48 64 128 256 512; do
  expect "usr/share/icons/hicolor/${size}x${size}/apps/org.mirelo.Mirelo.png"
done
unexpected="$(cd "$scratch/root" && find . -type f | grep -v -E '^\./usr/(bin|share/(applications|metainfo|icons))/' || true)"
if [ -n "$unexpected" ]; then
  echo "unexpected files in the package:"
  echo "$unexpected"
  fail=1
fi
desktop-file-validate "$scratch/root/usr/share/applications/org.mirelo.Mirelo.desktop" || fail=1
appstreamcli validate --no-net "$scratch/root/usr/share/metainfo/org.mirelo.Mirelo.metainfo.xml" \
  >"$scratch/appstream.log" 2>&1 || { cat "$scratch/appstream.log"; fail=1; }
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libqt6core6 libqt6quick6 libqt6multimedia6 qml6-module-qtquick-controls; do
  case "$depends" in
    *"$library"*) ;;
    *) echo "the package does not depend on $library: $depends"; fail=1 ;;
  esac
done
version="$("$scratch/root/usr/bin/mirelo" --version)"
case "$version" in
  "Mirelo音乐 "[0-9]*) ;;
  *) echo "the packaged program answered --version with: $version"; fail=1 ;;
esac
exit "$fail"
