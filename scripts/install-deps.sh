#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test Mirelo音乐.
# Does nothing when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git clang-format
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-multimedia-dev libqt6multimedia6 qt6-websockets-dev qt6-5compat-dev
  qt6-httpserver-dev qtkeychain-qt6-dev qt6-l10n-tools libgl1-mesa-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-window
  qml6-module-qtquick-layouts qml6-module-qtquick-templates qml6-module-qtqml
  qml6-module-qtqml-workerscript qml6-module-qtqml-models qml6-module-qtquick-shapes
  qml6-module-qt5compat-graphicaleffects qml6-module-qtquick-dialogs qml6-module-qtmultimedia
  qml6-module-qt-labs-platform
  qt6-svg-dev libqt6svg6 nodejs
  libmp3lame-dev
  pulseaudio pulseaudio-utils dbus dbus-x11 gnome-keyring libsecret-1-0
  fonts-noto-cjk fontconfig xvfb xauth openssl libssl-dev
  desktop-file-utils appstream dpkg-dev playerctl
  libgtest-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  libhiredis-dev redis-server
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# npm installs the icon set at build time; some Node.js builds bring their own.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
