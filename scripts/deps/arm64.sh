#!/bin/bash
# Sets up this Debian machine to build the program for Linux arm64 and run it
# under qemu-user: Debian multiarch (the arm64 -dev packages installed beside
# the amd64 ones, nothing built from source), the aarch64 cross compiler and
# qemu-aarch64; proves it with check/deps_check.cpp (and a GoogleTest program)
# built with cmake/toolchain-aarch64.cmake and run under qemu.
#
#   bash scripts/deps/arm64.sh
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64.cmake
#   timeout -s KILL 120 qemu-aarch64 build-arm64/vormark-capture ...
#
# Run arm64 programs WITHOUT -L (the multiarch loader finds the arm64
# libraries; with -L an SDL program spins forever), and time-limit them with
# SIGKILL (qemu-user ignores SIGTERM).
#
# Prints on its last line of stdout a record folder,
# $VORMARK_DEPS_CACHE/arm64-<key> (manifest.txt with the package versions,
# logs/), keyed by the installed arm64 package versions and the hashes of this
# script and lib.sh: with the packages installed and checked, a second run takes
# seconds. There is no prefix to pass on: the libraries are the system's.
#
# Host packages too: libsimde-dev (SIMDe is headers only, shared by every
# architecture).
set -Eeuo pipefail
VD_TAG=arm64
# shellcheck source=lib.sh
source "$(dirname "$(realpath "$0")")/lib.sh"
SCRIPT=$(realpath "$0")

# What the program links, in both architectures (Multi-Arch: same packages
# must have the same version in both, so apt may upgrade an amd64 one).
DEV_PKGS=(libsdl2-dev libimgui-dev libstb-dev libxmp-dev libminizip-dev libpng-dev
          libexpat1-dev zlib1g-dev libgtest-dev libgmock-dev libfreetype-dev
          libgl-dev libopengl-dev libglx-dev)
# libopengl-dev and libglx-dev: with them CMake's FindOpenGL makes OpenGL::GL
# the GLVND libraries, as on the build machine. Without them it falls back to
# the legacy libGL.so, placed on the link line before libimgui.a, and Debian's
# gcc links --as-needed, so ImGui's OpenGL2 backend is left with undefined gl*
# symbols.
HOST_PKGS=(g++-aarch64-linux-gnu qemu-user libsimde-dev cmake make pkgconf file)

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  vd_log "adding the arm64 architecture"
  dpkg --add-architecture arm64
  vd_apt_update
elif ! vd_have_pkg libsdl2-dev:arm64 &&
     [ -z "$(apt-cache madison libsdl2-dev 2>/dev/null | grep ' arm64 ' || true)" ]; then
  vd_log "arm64 is added but apt has no arm64 package lists yet"
  vd_apt_update
fi

want=("${HOST_PKGS[@]}")
for p in "${DEV_PKGS[@]}"; do want+=("$p:amd64" "$p:arm64"); done
vd_apt_install "${want[@]}"

# Both architectures at the same version (what Multi-Arch: same requires).
for p in "${DEV_PKGS[@]}"; do
  a=$(vd_pkg_version "$p:amd64")
  b=$(vd_pkg_version "$p:arm64")
  [ "$a" = "$b" ] || vd_die "$p: amd64 $a and arm64 $b differ"
done
vd_log "co-installed: ${#DEV_PKGS[@]} -dev packages in amd64 and arm64 at the same versions"

KEY_PKGS=()
for p in "${DEV_PKGS[@]}"; do KEY_PKGS+=("$p:arm64"); done
KEY_PKGS+=(g++-aarch64-linux-gnu qemu-user)
KEY=$(vd_key "$SCRIPT" -- "${KEY_PKGS[@]}")
RECORD="$VD_CACHE/arm64-$KEY"
if [ -f "$RECORD/.complete" ]; then
  vd_log "checked before: $RECORD"
  echo "$RECORD"
  exit 0
fi
vd_lock arm64
T0=$SECONDS
rm -rf "$RECORD"
mkdir -p "$RECORD"
VD_LOGDIR="$RECORD/logs"
{
  echo "target: arm64 (aarch64-linux-gnu, Debian multiarch packages)"
  echo "key: $KEY"
  echo "checked: $(date -u +%Y-%m-%dT%H:%M:%SZ)"
  for p in "${KEY_PKGS[@]}"; do echo "package $p $(vd_pkg_version "$p")"; done
} >"$RECORD/manifest.txt"

vd_step check bash "$VD_DIR/check.sh" arm64 "$RECORD"
sed -n 's/^    \(.*\)$/\1/p' "$VD_LOGDIR/check.log" | grep -E '^(zlib|deps_check|\[  PASSED)' |
  while read -r line; do vd_log "$line"; done

vd_finish "$RECORD"
vd_log "arm64 ready in $((SECONDS - T0)) s"
echo "$RECORD"
