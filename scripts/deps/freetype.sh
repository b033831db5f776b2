#!/bin/bash
# Builds FreeType for a port's content tool (the only program of ours that
# links it): Debian's own source package, Debian's patches applied, as a
# static library in a prefix of its own, so that the program's library
# prefixes (win64.sh, web.sh) stay as they are. Prints the prefix on its last
# line of stdout (progress goes to stderr):
#
#   FT_PREFIX=$(bash scripts/deps/freetype.sh win64)    # or web
#   cmake ... -DVORMARK_CONTENT=ON -DVORMARK_CONTENT_DEPS_PREFIX="$FT_PREFIX"
#
# The content tool draws text with the fonts' outlines (FreeType's own
# integer rasteriser and light auto-hinting), so the Windows and browser
# content tools can be checked to write the Linux build's data.pak byte for
# byte (tests/check_pak.sh). Built like Debian's own library:
# without HarfBuzz (Debian's has none either: the auto-hinter's choices must
# be the same) and without bzip2; zlib, libpng and Brotli only read
# compressed and colour fonts, which the content tool never opens, so they
# are left out, and so is FreeType's own copy of zlib's inflate (its symbols
# would clash with the program's zlib in a static link).
#
# Cached as $VORMARK_DEPS_CACHE/freetype-TARGET-<key>, the key made from the
# source package's version, the compilers' versions and the hashes of this
# script and lib.sh (a few minutes on two cores the first time).
set -Eeuo pipefail
TARGET=${1:?usage: freetype.sh win64|web}
VD_TAG=freetype-$TARGET
# shellcheck source=lib.sh
source "$(dirname "$(realpath "$0")")/lib.sh"
SCRIPT=$(realpath "$0")

case $TARGET in
  win64)
    TOOLCHAIN=$VD_ROOT/cmake/toolchain-mingw64.cmake
    TOOL_PKGS=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
               binutils-mingw-w64-x86-64 cmake make pkgconf dpkg-dev)
    KEY_TOOLS=(gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64)
    ;;
  web)
    TOOLCHAIN=$VD_ROOT/cmake/toolchain-web.cmake
    TOOL_PKGS=(emscripten binaryen nodejs node-acorn cmake make pkgconf dpkg-dev)
    KEY_TOOLS=(emscripten binaryen llvm-14 clang-14)
    export NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch
    if [ -x /usr/bin/python3 ]; then export EMSDK_PYTHON=/usr/bin/python3; fi
    ;;
  *) vd_die "unknown target '$TARGET' (win64 or web)" ;;
esac

vd_apt_install "${TOOL_PKGS[@]}"
vd_enable_deb_src
KEY=$(vd_key "$SCRIPT" freetype -- "${KEY_TOOLS[@]}")
PREFIX="$VD_CACHE/freetype-$TARGET-$KEY"
if [ -f "$PREFIX/.complete" ]; then
  vd_log "cached prefix $PREFIX"
  echo "$PREFIX"
  exit 0
fi
vd_lock "freetype-$TARGET"
if [ -f "$PREFIX/.complete" ]; then  # built by another run while we waited
  vd_log "cached prefix $PREFIX"
  echo "$PREFIX"
  exit 0
fi
T0=$SECONDS
vd_log "building a new prefix $PREFIX"
BUILD="$VD_CACHE/build/freetype-$TARGET-$KEY"
VD_LOGDIR="$PREFIX/logs"
SRC=$(vd_fetch_src freetype)
rm -rf "$PREFIX" "$BUILD"
mkdir -p "$PREFIX" "$BUILD"
# No contraction of a*b+c, as for every library of the ports.
CFLAGS="-O2 -ffp-contract=off"

build_freetype() {
  cp -a "$SRC" "$BUILD/src"
  sed -i -E 's|^#define (FT_CONFIG_OPTION_USE_ZLIB)$|/* #undef \1 */|' \
    "$BUILD/src/include/freetype/config/ftoption.h"
  ! grep -q '^#define FT_CONFIG_OPTION_USE_ZLIB' "$BUILD/src/include/freetype/config/ftoption.h"
  # The gray rasterizer flattens quadratic curves by DDA on x86-64 and arm64
  # but by binary splits elsewhere (wasm32), which rounds a few glyph pixels
  # differently: the DDA everywhere, so every target's text has the same bits.
  sed -i -E 's@^#if FT_SSE2 +[|][|] [\\]$@#if 1 /* DDA on every target */ || FT_SSE2 || \\@' \
    "$BUILD/src/src/smooth/ftgrays.c"
  grep -q '^#if 1 /\* DDA on every target \*/' "$BUILD/src/src/smooth/ftgrays.c"
  "${VD_NICE[@]}" cmake -S "$BUILD/src" -B "$BUILD/obj" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="$CFLAGS" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=OFF \
    -DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE \
    -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE
  "${VD_NICE[@]}" cmake --build "$BUILD/obj" -j "$VD_JOBS"
  cmake --install "$BUILD/obj"
  [ -f "$PREFIX/lib/pkgconfig/freetype2.pc" ]
  vd_pc_static "$PREFIX/lib/pkgconfig/freetype2.pc"
}
vd_step freetype build_freetype

{
  echo "target: $TARGET (FreeType for the content tool, static)"
  echo "key: $KEY"
  echo "built: $(date -u +%Y-%m-%dT%H:%M:%SZ) in $((SECONDS - T0)) s"
  echo "source freetype $(vd_fetched_version freetype)"
  for p in "${KEY_TOOLS[@]}"; do echo "tool $p $(vd_pkg_version "$p")"; done
  echo "CFLAGS: $CFLAGS"
} >"$PREFIX/manifest.txt"
rm -rf "$BUILD" "$PREFIX"/share/man "$PREFIX"/share/doc
vd_finish "$PREFIX"
vd_log "prefix ready in $((SECONDS - T0)) s: $PREFIX"
echo "$PREFIX"
