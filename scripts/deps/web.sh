#!/bin/bash
# Builds the program's third-party libraries for the browser (WebAssembly)
# with Debian's emscripten 3.1.6, from Debian's own source packages, as static
# libraries in one prefix, and proves them with check/deps_check.cpp under
# node. Prints the prefix on its last line of stdout (progress on stderr):
#
#   export NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch
#   PREFIX=$(bash scripts/deps/web.sh)
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-web.cmake \
#         -DVORMARK_DEPS_PREFIX="$PREFIX"
#
# Cached as $VORMARK_DEPS_CACHE/web-<key> (default cache
# /var/cache/vormark-deps), the key made from the source package versions, the
# emscripten version and the hashes of this script and lib.sh.
#
# Prefix layout:
#   include/         zlib.h zconf.h, minizip/, png.h pngconf.h pnglibconf.h
#                    (and libpng16/), expat.h, xmp.h, SDL2/
#   lib/             libz.a libminizip.a libpng16.a (libpng.a) libexpat.a
#                    libxmp.a libSDL2.a
#   lib/pkgconfig/   zlib minizip libpng(16) expat libxmp sdl2 .pc
#   manifest.txt     key, versions, flags; logs/ the build logs
# Dear ImGui is not built: the page has its own HTML form for the start-up
# dialog. FreeType neither: only the content tool uses it, on Linux.
#
# What a consumer needs (sdl2.pc carries the link flag, the rest is the
# program's own):
#   environment     NODE_PATH=/usr/share/nodejs (the optimiser needs acorn)
#                   NODE_OPTIONS=--no-experimental-fetch (node 20's fetch()
#                   breaks the 3.1.6 loader and autoconf's test programs)
#   link            -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$autoResumeAudioContext,$dynCall
#                   (SDL's audio calls them from inline JS; without it the
#                   audio fails at run time). In sdl2.pc already, as
#                   -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@<prefix>/lib/sdl2-js-library-funcs.txt
#                   because CMake mangles a '$' in link flags.
#   optional        EMSDK_PYTHON=/usr/bin/python3 (skips a python3 shim such as
#                   pyenv's, which doubles the cost of each emcc call)
#   include order   <emscripten.h> before <xmp.h>: xmp.h includes it inside
#                   its extern "C" block, which breaks its C++ parts.
#   under node      -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1
#   never           -sUSE_SDL=2, -sUSE_ZLIB=1, -sUSE_LIBPNG=1 (ports download
#                   and fail here; their headers would also shadow these)
#   SDL             built without threads: the audio callback runs on the main
#                   thread; the dummy video driver is in (for runs under node).
set -Eeuo pipefail
VD_TAG=web
# shellcheck source=lib.sh
source "$(dirname "$(realpath "$0")")/lib.sh"
SCRIPT=$(realpath "$0")

SRC_PKGS=(zlib libpng1.6 expat libxmp libsdl2)
TOOL_PKGS=(emscripten binaryen nodejs node-acorn cmake make pkgconf dpkg-dev file)
KEY_TOOLS=(emscripten binaryen llvm-14 clang-14)

vd_apt_install "${TOOL_PKGS[@]}"
vd_enable_deb_src
KEY=$(vd_key "$SCRIPT" "${SRC_PKGS[@]}" -- "${KEY_TOOLS[@]}")
PREFIX="$VD_CACHE/web-$KEY"
if [ -f "$PREFIX/.complete" ]; then
  vd_log "cached prefix $PREFIX"
  echo "$PREFIX"
  exit 0
fi
vd_lock web
if [ -f "$PREFIX/.complete" ]; then
  vd_log "cached prefix $PREFIX"
  echo "$PREFIX"
  exit 0
fi
T0=$SECONDS
vd_log "building a new prefix $PREFIX"

export NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch
# emcc is a Python program started once per file: run it with Debian's python3
# directly, not through a python3 shim found first on PATH (a pyenv shim, a
# shell script, doubled the cost of every call here).
if [ -x /usr/bin/python3 ]; then export EMSDK_PYTHON=/usr/bin/python3; fi
export CC=emcc CXX=em++ AR=emar RANLIB=emranlib
export CFLAGS="-O2 -ffp-contract=off" CXXFLAGS="-O2 -ffp-contract=off"
export PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig" PKG_CONFIG_PATH=""
BUILD="$VD_CACHE/build/web-$KEY"
VD_LOGDIR="$PREFIX/logs"
MAKE=("${VD_NICE[@]}" make -j "$VD_JOBS")

declare -A SRC
for p in "${SRC_PKGS[@]}"; do SRC[$p]=$(vd_fetch_src "$p"); done

rm -rf "$PREFIX" "$BUILD"
mkdir -p "$PREFIX/include" "$PREFIX/lib/pkgconfig" "$BUILD"

# zlib: its configure script, static only (its CMake build also makes the
# DLL-style shared target and wants a Windows resource file).
build_zlib() {
  cp -a "${SRC[zlib]}" "$BUILD/zlib"
  cd "$BUILD/zlib"
  "${VD_NICE[@]}" emconfigure ./configure --static --prefix="$PREFIX"
  "${MAKE[@]}" libz.a
  make install
}

# minizip and libpng: compiled directly (see lib.sh).
build_minizip() { vd_build_minizip "${SRC[zlib]}" "$PREFIX" "$BUILD"; }
build_libpng() { vd_build_libpng "${SRC[libpng1.6]}" "$PREFIX" "$BUILD"; }

# expat: its CMake build under emscripten's toolchain (a few dozen checks).
# Debian's security patches test `#if XML_DTD == 1`, while CMake's
# expat_config.h says `#define XML_DTD` (empty): the header gets the value 1.
build_expat() {
  "${VD_NICE[@]}" cmake -S "${SRC[expat]}/expat" -B "$BUILD/expat" \
    -DCMAKE_TOOLCHAIN_FILE="$VD_ROOT/cmake/toolchain-web.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="$CFLAGS" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_INSTALL_LIBDIR=lib \
    -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
    -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF \
    -DEXPAT_BUILD_PKGCONFIG=ON
  sed -i -E 's/^#define (XML_DTD|XML_NS)$/#define \1 1/' "$BUILD/expat/expat_config.h"
  grep -qx '#define XML_DTD 1' "$BUILD/expat/expat_config.h"
  "${VD_NICE[@]}" cmake --build "$BUILD/expat" -j "$VD_JOBS"
  cmake --install "$BUILD/expat"
}

# libxmp: autotools with --host (so configure runs no test program).
build_libxmp() {
  cp -a "${SRC[libxmp]}" "$BUILD/libxmp"
  cd "$BUILD/libxmp"
  "${VD_NICE[@]}" emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$PREFIX" \
    --disable-shared --enable-static
  "${MAKE[@]}" AR=emar RANLIB=emranlib
  make install AR=emar RANLIB=emranlib
}

# SDL2: its sources compiled directly with its own SDL_config_emscripten.h
# (its CMake configure alone takes about 20 minutes on two cores: every check
# runs emcc). The file list is the one its CMake build uses for emscripten,
# plus the dummy video driver (which that header leaves out), so a program can
# start SDL under node; no threads, so the generic thread stubs.
build_sdl2() {
  local src="${SRC[libsdl2]}" out="$BUILD/sdl2" version d files=()
  mkdir -p "$out/include" "$PREFIX/include/SDL2"
  cp "$src"/include/*.h "$out/include/"
  sed -i 's|^#define SDL_VIDEO_DRIVER_EMSCRIPTEN 1$|&\n#define SDL_VIDEO_DRIVER_DUMMY 1|' \
    "$out/include/SDL_config_emscripten.h"
  grep -q '^#define SDL_VIDEO_DRIVER_DUMMY 1' "$out/include/SDL_config_emscripten.h"
  cd "$src"
  shopt -s nullglob
  for d in . atomic audio cpuinfo dynapi events file joystick haptic hidapi libm locale \
           misc power render sensor stdlib thread timer video video/yuv2rgb \
           audio/dummy audio/disk audio/emscripten video/dummy video/emscripten \
           filesystem/emscripten joystick/emscripten joystick/virtual power/emscripten \
           locale/emscripten misc/emscripten timer/unix loadso/dlopen sensor/dummy \
           haptic/dummy thread/generic; do
    [ -d "src/$d" ] && files+=("src/$d"/*.c)
  done
  for d in src/render/*/; do files+=("$d"*.c); done  # each renderer guards itself
  shopt -u nullglob
  vd_compile_all "$out/obj" $CFLAGS -Wno-warn-absolute-paths -I"$out/include" -Isrc \
    -- "${files[@]}"
  emar rcs "$PREFIX/lib/libSDL2.a" "$out"/obj/*.o
  install -m 644 "$out"/include/*.h "$PREFIX/include/SDL2/"
  version=$(sed -n 's/^#define SDL_\(MAJOR_VERSION\|MINOR_VERSION\|PATCHLEVEL\)[[:space:]]*\([0-9]*\)/\2/p' \
    include/SDL_version.h | paste -sd. -)
  # SDL's audio calls $autoResumeAudioContext and $dynCall from inline JS, so
  # the link must include them. Written on the command line, the '$' does not
  # survive: CMake escapes it as '\$$' for make, and its link script runner
  # then hands emcc '$$autoResumeAudioContext' (undefined symbol). emcc reads
  # the list from a file instead (one name a line) with '@file'.
  printf '%s\n' '$autoResumeAudioContext' '$dynCall' >"$PREFIX/lib/sdl2-js-library-funcs.txt"
  cat >"$PREFIX/lib/pkgconfig/sdl2.pc" <<EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: sdl2
Description: Simple DirectMedia Layer (emscripten, no threads)
Version: $version
Libs: -L\${libdir} -lSDL2 -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@\${libdir}/sdl2-js-library-funcs.txt
Cflags: -I\${includedir}/SDL2
EOF
}

fix_pc_files() {
  local pc="$PREFIX/lib/pkgconfig"
  vd_pc_add_cflags "$pc/expat.pc" "-DXML_STATIC"
  for f in "$pc"/*.pc; do
    [ -L "$f" ] || vd_pc_static "$f"
  done
}

vd_step zlib build_zlib
vd_step minizip build_minizip
vd_step libpng build_libpng
vd_step expat build_expat
vd_step libxmp build_libxmp
vd_step sdl2 build_sdl2
vd_step pc-files fix_pc_files

{
  echo "target: web (wasm32-unknown-emscripten, static)"
  echo "key: $KEY"
  echo "built: $(date -u +%Y-%m-%dT%H:%M:%SZ) in $((SECONDS - T0)) s"
  for p in "${SRC_PKGS[@]}"; do echo "source $p $(vd_fetched_version "$p")"; done
  for p in "${KEY_TOOLS[@]}"; do echo "tool $p $(vd_pkg_version "$p")"; done
  echo "CFLAGS: $CFLAGS"
} >"$PREFIX/manifest.txt"

vd_step check bash "$VD_DIR/check.sh" web "$PREFIX"
sed -n 's/^    \(.*\)$/\1/p' "$VD_LOGDIR/check.log" | grep -E '^(zlib|deps_check)' |
  while read -r line; do vd_log "$line"; done

rm -rf "$BUILD" "$PREFIX"/share/man "$PREFIX"/share/doc
vd_finish "$PREFIX"
vd_log "prefix ready in $((SECONDS - T0)) s: $PREFIX ($(du -sh "$PREFIX" | cut -f1))"
echo "$PREFIX"
