#!/bin/bash
# Installs the Debian packages the project needs (only what is missing).
# Safe to run again: nothing is installed twice.
#
#   bash scripts/setup.sh          # what the build, the demo and the tests need
#   bash scripts/setup.sh arm64    # and the arm64 cross build with qemu
#                                  # (scripts/deps/arm64.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake pkg-config clang libclang-rt-14-dev ccache
  libsdl2-dev libimgui-dev libxmp-dev libminizip-dev libpng-dev libexpat1-dev
  zlib1g-dev libfreetype-dev fonts-dejavu-core libgl-dev libsimde-dev libmpfr-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth matchbox-window-manager xdotool x11-apps imagemagick
  ffmpeg sox openmpt123 xmp assimp-utils wmctrl zip unzip
  # The x86-64 build run as a processor without AVX and FMA
  # (qemu-x86_64 -cpu Nehalem) by the digest check.
  qemu-user
  # The Windows build (MinGW-w64, posix threads; its libraries from Debian's
  # source packages) and its tests under wine.
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  binutils-mingw-w64-x86-64 dpkg-dev file wine wine64
  # The browser build (Debian's emscripten) and its tests in headless
  # chromium and under node.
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
else
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get -o DPkg::Lock::Timeout=900 update -qq
  $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
  echo "setup: done"
fi

if [ "${1:-}" = arm64 ]; then
  echo "setup: the arm64 cross build (Debian multiarch, aarch64 g++, qemu-user)"
  bash scripts/deps/arm64.sh >/dev/null
  echo "setup: arm64 ready"
fi
