#!/usr/bin/env bash
# Installs every Debian package Tessaly needs to build, test and run.
# Idempotent: does nothing (and prints nothing) when all packages are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-svg-dev
  qt6-httpserver-dev qt6-websockets-dev libqt6opengl6-dev libgl-dev
  libasio-dev
  libvlc-dev vlc-plugin-base libvlc5
  libsqlite3-dev libssl-dev zlib1g-dev
  libquazip1-qt6-dev nlohmann-json3-dev qtkeychain-qt6-dev
  libgumbo-dev unicode-data
  fonts-noto-cjk
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth x11-utils imagemagick
  gnome-keyring dbus dbus-x11 libsecret-tools
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
