#!/bin/bash
# Installs the Debian packages the project needs (only what is missing).
# Safe to run again: nothing is installed twice.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config clang libclang-rt-14-dev
  libsdl2-dev libimgui-dev libxmp-dev libminizip-dev libpng-dev libexpat1-dev
  zlib1g-dev libfreetype-dev fonts-dejavu-core libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth matchbox-window-manager xdotool x11-apps imagemagick
  ffmpeg sox openmpt123 xmp assimp-utils wmctrl zip unzip
  emscripten binaryen nodejs node-acorn chromium python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#PACKAGES[@]} Debian packages are installed"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "setup: done"
