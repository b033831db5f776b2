#!/bin/bash
# Cross-builds the program's third-party libraries for Windows x64 with
# Debian's MinGW-w64 (posix threads), from Debian's own source packages, as
# STATIC libraries in one prefix, and proves them with check/deps_check.cpp
# under wine. Prints the prefix on its last line of stdout (progress goes to
# stderr):
#
#   PREFIX=$(bash scripts/deps/win64.sh)
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
#         -DVORMARK_DEPS_PREFIX="$PREFIX"
#
# The prefix is cached as $VORMARK_DEPS_CACHE/win64-<key> (default cache
# /var/cache/vormark-deps), the key made from the source package versions, the
# MinGW version and the hashes of this script and lib.sh: a second run prints
# it in seconds, a change of any of them builds a new one.
#
# Prefix layout:
#   include/            zlib.h zconf.h, minizip/, png.h libpng16/, expat.h,
#                       xmp.h, SDL2/, imgui/ (with backends/)
#   lib/                libz.a libminizip.a libpng16.a (libpng.a) libexpat.a
#                       libxmp.a libSDL2.a libSDL2main.a libimgui.a
#   lib/pkgconfig/      zlib minizip libpng(16) expat libxmp sdl2 imgui .pc
#   src/imgui/          Dear ImGui's sources: core, imgui_impl_sdl.cpp and
#                       imgui_impl_opengl2.cpp (for builds that compile them)
#   manifest.txt        key, versions, flags; logs/ the build logs
#
# Consumers: the .pc files carry what the headers need and every library to
# link (static-only prefix, so the private libraries are in Libs):
#   expat  -DXML_STATIC          (else expat.h declares dllimport)
#   libxmp -DBUILDING_STATIC     (else xmp.h declares dllimport)
#   sdl2   -DSDL_MAIN_HANDLED, no SDL2main and no -mwindows: the program keeps
#          its own main() and the console subsystem; it should call
#          SDL_SetMainReady() before SDL_Init().
#   imgui  -limgui -lopengl32 and sdl2
# and link executables -static -static-libgcc -static-libstdc++ (the toolchain
# file does) so that they import only Windows system DLLs.
#
# FreeType is not built: only the content tool uses it, and that runs on Linux.
set -Eeuo pipefail
VD_TAG=win64
# shellcheck source=lib.sh
source "$(dirname "$(realpath "$0")")/lib.sh"
SCRIPT=$(realpath "$0")

SRC_PKGS=(zlib libpng1.6 expat libxmp libsdl2 imgui)
TOOL_PKGS=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
           binutils-mingw-w64-x86-64 wine wine64 cmake make pkgconf dpkg-dev file)
# Versions that change the built files, for the key.
KEY_TOOLS=(g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64)

vd_apt_install "${TOOL_PKGS[@]}"
vd_enable_deb_src
KEY=$(vd_key "$SCRIPT" "${SRC_PKGS[@]}" -- "${KEY_TOOLS[@]}")
PREFIX="$VD_CACHE/win64-$KEY"
if [ -f "$PREFIX/.complete" ]; then
  vd_log "cached prefix $PREFIX"
  echo "$PREFIX"
  exit 0
fi
vd_lock win64
if [ -f "$PREFIX/.complete" ]; then  # built by another run while we waited
  vd_log "cached prefix $PREFIX"
  echo "$PREFIX"
  exit 0
fi
T0=$SECONDS
vd_log "building a new prefix $PREFIX"

HOST=x86_64-w64-mingw32
export CC=$HOST-gcc-posix CXX=$HOST-g++-posix AR=$HOST-ar RANLIB=$HOST-ranlib
export STRIP=$HOST-strip RC=$HOST-windres WINDRES=$HOST-windres
# No contraction of a*b+c: the same arithmetic on every target.
export CFLAGS="-O2 -ffp-contract=off" CXXFLAGS="-O2 -ffp-contract=off"
export CPPFLAGS="-I$PREFIX/include" LDFLAGS="-L$PREFIX/lib"
# pkg-config of configure scripts sees the prefix only.
export PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig" PKG_CONFIG_PATH=""
BUILD="$VD_CACHE/build/win64-$KEY"
VD_LOGDIR="$PREFIX/logs"
MAKE=("${VD_NICE[@]}" make -j "$VD_JOBS")

declare -A SRC
for p in "${SRC_PKGS[@]}"; do SRC[$p]=$(vd_fetch_src "$p"); done

rm -rf "$PREFIX" "$BUILD"
mkdir -p "$PREFIX/include" "$PREFIX/lib/pkgconfig" "$BUILD"

# zlib: its configure script, static only. (Its CMake build also makes the
# DLL, which needs win32/zlib1.rc, missing from Debian's tarball; and given a
# MinGW CHOST the script refuses, so only CC and friends name the target.)
build_zlib() {
  cp -a "${SRC[zlib]}" "$BUILD/zlib"
  cd "$BUILD/zlib"
  "${VD_NICE[@]}" ./configure --static --prefix="$PREFIX"
  "${MAKE[@]}" libz.a
  make install
}

# minizip: compiled directly, with iowin32.c as its automake build adds on
# Windows. libpng: compiled directly too (see lib.sh).
build_minizip() { vd_build_minizip "${SRC[zlib]}" "$PREFIX" "$BUILD" iowin32; }
build_libpng() { vd_build_libpng "${SRC[libpng1.6]}" "$PREFIX" "$BUILD"; }

# expat: its CMake build with our toolchain file. Debian's security patches
# test `#if XML_DTD == 1`, while CMake's expat_config.h says `#define XML_DTD`
# (empty), which does not compile: the generated header gets the value 1.
build_expat() {
  cmake -S "${SRC[expat]}/expat" -B "$BUILD/expat" \
    -DCMAKE_TOOLCHAIN_FILE="$VD_ROOT/cmake/toolchain-mingw64.cmake" \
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

# libxmp: autotools with --host, static only (built with -DBUILDING_STATIC).
build_libxmp() {
  cp -a "${SRC[libxmp]}" "$BUILD/libxmp"
  cd "$BUILD/libxmp"
  "${VD_NICE[@]}" ./configure --host=$HOST --prefix="$PREFIX" --disable-shared --enable-static
  "${MAKE[@]}"
  make install
}

build_sdl2() {
  cp -a "${SRC[libsdl2]}" "$BUILD/sdl2"
  cd "$BUILD/sdl2"
  "${VD_NICE[@]}" ./configure --host=$HOST --prefix="$PREFIX" --disable-shared --enable-static
  "${MAKE[@]}"
  make install
}

# Dear ImGui: the sources are copied to src/imgui (core and the SDL2 and
# OpenGL2 backends, 1.86 names), and also built as libimgui.a with an imgui.pc
# laid out like Debian's (include/imgui, backends/ below it), so the same
# pkg_check_modules(imgui) works on Linux and here. Its own stb_truetype and
# stb_rect_pack are used (Debian's build points them at libstb instead).
build_imgui() {
  local src="${SRC[imgui]}" dst="$PREFIX/src/imgui" f sdl_cflags version
  mkdir -p "$dst/backends" "$PREFIX/include/imgui/backends" "$BUILD/imgui"
  for f in imgui.cpp imgui_demo.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp \
           imgui.h imgui_internal.h imconfig.h imstb_rectpack.h imstb_textedit.h \
           imstb_truetype.h LICENSE.txt; do
    install -m 644 "$src/$f" "$dst/"
  done
  for f in imgui_impl_sdl imgui_impl_opengl2; do
    install -m 644 "$src/backends/$f.cpp" "$src/backends/$f.h" "$dst/backends/"
    install -m 644 "$src/backends/$f.h" "$PREFIX/include/imgui/backends/"
  done
  for f in imgui.h imgui_internal.h imconfig.h imstb_rectpack.h imstb_textedit.h imstb_truetype.h; do
    install -m 644 "$src/$f" "$PREFIX/include/imgui/"
  done
  sdl_cflags=$(pkg-config --cflags sdl2)
  cd "$BUILD/imgui"
  for f in imgui imgui_demo imgui_draw imgui_tables imgui_widgets backends/imgui_impl_sdl \
           backends/imgui_impl_opengl2; do
    "${VD_NICE[@]}" "$CXX" $CXXFLAGS -I"$dst" $sdl_cflags -c "$dst/$f.cpp" -o "${f##*/}.o"
  done
  "$AR" rcs "$PREFIX/lib/libimgui.a" ./*.o
  version=$(sed -n 's/^#define IMGUI_VERSION[[:space:]]*"\(.*\)"/\1/p' "$src/imgui.h")
  cat >"$PREFIX/lib/pkgconfig/imgui.pc" <<EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include/imgui

Name: imgui
Description: Dear ImGui with its SDL2 and OpenGL2 backends (static)
Version: $version
Requires: sdl2
Libs: -L\${libdir} -limgui -lopengl32
Cflags: -I\${includedir}
EOF
}

# Static-only prefix: private libraries into Libs, and the defines every
# consumer needs into Cflags.
fix_pc_files() {
  local pc="$PREFIX/lib/pkgconfig"
  # SDL2: the library alone; the program keeps main() and the console.
  # (Debian's sdl2.pc.in has the static libraries in Libs already.)
  sed -i -E '/^Libs:/{s/ -lmingw32//; s/ -lSDL2main//; s/ -mwindows//}' "$pc/sdl2.pc"
  sed -i -E '/^Cflags:/s/ -Dmain=SDL_main//' "$pc/sdl2.pc"
  ! grep -qE -- '-mwindows|SDL2main|-Dmain=' "$pc/sdl2.pc"
  vd_pc_add_cflags "$pc/sdl2.pc" "-DSDL_MAIN_HANDLED"
  vd_pc_add_cflags "$pc/expat.pc" "-DXML_STATIC"
  vd_pc_add_cflags "$pc/libxmp.pc" "-DBUILDING_STATIC"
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
vd_step imgui build_imgui
vd_step pc-files fix_pc_files

{
  echo "target: win64 (x86_64-w64-mingw32, static)"
  echo "key: $KEY"
  echo "built: $(date -u +%Y-%m-%dT%H:%M:%SZ) in $((SECONDS - T0)) s"
  for p in "${SRC_PKGS[@]}"; do echo "source $p $(vd_fetched_version "$p")"; done
  for p in "${KEY_TOOLS[@]}"; do echo "tool $p $(vd_pkg_version "$p")"; done
  echo "CFLAGS: $CFLAGS"
} >"$PREFIX/manifest.txt"

vd_step check bash "$VD_DIR/check.sh" win64 "$PREFIX"
sed -n 's/^    \(.*\)$/\1/p' "$VD_LOGDIR/check.log" | tr -d '\r' | grep -E '^(zlib|deps_check)' |
  while read -r line; do vd_log "$line"; done

rm -rf "$BUILD" "$PREFIX"/share/man "$PREFIX"/share/doc
vd_finish "$PREFIX"
vd_log "prefix ready in $((SECONDS - T0)) s: $PREFIX ($(du -sh "$PREFIX" | cut -f1))"
echo "$PREFIX"
