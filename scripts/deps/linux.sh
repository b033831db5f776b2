#!/bin/bash
# Builds, from Debian's own source packages, the static libraries a Linux
# release links that Debian does not ship as static archives (or ships built
# the wrong way for a release), for x86-64 or arm64, in one prefix:
#
#   libxmp    no libxmp.a in libxmp-dev
#   SDL2      Debian's libSDL2.a links X11, Wayland, ALSA, PulseAudio ... at
#             build time; built here with SDL's own default, which opens them
#             at run time (dlopen), so a program needs none of them to start
#   Dear ImGui  Debian's libimgui.a needs libstb; built here with its own
#             stb_truetype and stb_rect_pack, with the SDL2 and OpenGL2
#             backends (as scripts/deps/win64.sh does)
#
# zlib, minizip, libpng and Expat come as Debian's static archives (the
# release build links those, see cmake/static_deps.cmake).
#
#   PREFIX=$(bash scripts/deps/linux.sh x86_64|arm64)
#
# Prints the prefix on the last line of stdout, $VORMARK_DEPS_CACHE/linux-<arch>-<key>,
# the key made from the source package versions, the compiler version and the
# hashes of this script and lib.sh: a second run prints it in seconds.
set -Eeuo pipefail
ARCH=${1:?usage: linux.sh x86_64|arm64}
VD_TAG=linux-$ARCH
# shellcheck source=lib.sh
source "$(dirname "$(realpath "$0")")/lib.sh"
SCRIPT=$(realpath "$0")

SRC_PKGS=(libxmp libsdl2 imgui)
case $ARCH in
  x86_64)
    HOST=x86_64-linux-gnu
    export CC=gcc CXX=g++ AR=ar
    KEY_TOOLS=(g++ libsdl2-dev:amd64)
    export PKG_CONFIG_LIBDIR=/usr/lib/x86_64-linux-gnu/pkgconfig:/usr/share/pkgconfig
    ;;
  arm64)
    bash "$VD_DIR/arm64.sh" >/dev/null
    HOST=aarch64-linux-gnu
    export CC=$HOST-gcc CXX=$HOST-g++ AR=$HOST-ar
    KEY_TOOLS=(g++-aarch64-linux-gnu libsdl2-dev:arm64)
    export PKG_CONFIG_LIBDIR=/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig
    ;;
  *) vd_die "unknown architecture '$ARCH' (x86_64 or arm64)" ;;
esac
export PKG_CONFIG_PATH=""

# libsdl2-dev brings the headers of every system library SDL can open.
vd_apt_install cmake make pkgconf file
vd_enable_deb_src
KEY=$(vd_key "$SCRIPT" "${SRC_PKGS[@]}" -- "${KEY_TOOLS[@]}")
PREFIX="$VD_CACHE/linux-$ARCH-$KEY"
if [ -f "$PREFIX/.complete" ]; then
  vd_log "cached prefix $PREFIX"
  echo "$PREFIX"
  exit 0
fi
vd_lock "linux-$ARCH"
if [ -f "$PREFIX/.complete" ]; then
  vd_log "cached prefix $PREFIX"
  echo "$PREFIX"
  exit 0
fi
T0=$SECONDS
vd_log "building a new prefix $PREFIX"

# No contraction of a*b+c, the program's own rule; position-independent, as
# Debian's programs are linked (PIE).
export CFLAGS="-O2 -ffp-contract=off -fPIC" CXXFLAGS="-O2 -ffp-contract=off -fPIC"
BUILD="$VD_CACHE/build/linux-$ARCH-$KEY"
VD_LOGDIR="$PREFIX/logs"
MAKE=("${VD_NICE[@]}" make -j "$VD_JOBS")

declare -A SRC
for p in "${SRC_PKGS[@]}"; do SRC[$p]=$(vd_fetch_src "$p"); done

rm -rf "$PREFIX" "$BUILD"
mkdir -p "$PREFIX/include" "$PREFIX/lib/pkgconfig" "$BUILD"

build_libxmp() {
  cp -a "${SRC[libxmp]}" "$BUILD/libxmp"
  cd "$BUILD/libxmp"
  "${VD_NICE[@]}" ./configure --host=$HOST --prefix="$PREFIX" --disable-shared --enable-static
  "${MAKE[@]}"
  make install
}

# SDL2 with the libraries of the desktop opened at run time (its configure's
# default: *-shared). What is not needed by the demo (joysticks, haptics,
# sensors) is left out; video, audio, events and OpenGL stay.
build_sdl2() {
  cp -a "${SRC[libsdl2]}" "$BUILD/sdl2"
  cd "$BUILD/sdl2"
  "${VD_NICE[@]}" ./configure --host=$HOST --prefix="$PREFIX" --disable-shared --enable-static \
    --disable-joystick --disable-haptic --disable-hidapi --disable-sensor --disable-rpath \
    --enable-x11-shared --enable-wayland-shared --enable-alsa-shared --enable-pulseaudio-shared \
    --enable-libdecor-shared --disable-pipewire --disable-jack --disable-sndio \
    --disable-esd --disable-arts --disable-nas --disable-libsamplerate
  # Each system library SDL talks to must be opened at run time, not linked.
  local cfg=include/SDL_config.h d
  for d in SDL_VIDEO_DRIVER_X11_DYNAMIC SDL_AUDIO_DRIVER_ALSA_DYNAMIC SDL_AUDIO_DRIVER_PULSEAUDIO_DYNAMIC \
           SDL_VIDEO_DRIVER_WAYLAND_DYNAMIC; do
    grep -q "^#define $d " "$cfg" || { echo "SDL2 would link $d's library at build time"; exit 1; }
  done
  "${MAKE[@]}"
  make install
}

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
  sdl_cflags=$(PKG_CONFIG_PATH="$PREFIX/lib/pkgconfig" pkg-config --cflags sdl2)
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
Libs: -L\${libdir} -limgui
Cflags: -I\${includedir}
EOF
}

fix_pc_files() {
  local pc="$PREFIX/lib/pkgconfig" f
  for f in "$pc"/*.pc; do
    [ -L "$f" ] || vd_pc_static "$f"
  done
  # What SDL2 still links must be the C library's own parts only.
  local libs
  libs=$(PKG_CONFIG_PATH="$pc" pkg-config --libs sdl2)
  echo "sdl2: $libs"
  if grep -qE -- '-l(X|asound|pulse|wayland|decor|xkb|drm|gbm|samplerate)' <<<"$libs"; then
    echo "sdl2.pc links a desktop library: $libs"
    exit 1
  fi
}

vd_step libxmp build_libxmp
vd_step sdl2 build_sdl2
vd_step imgui build_imgui
vd_step pc-files fix_pc_files

{
  echo "target: linux-$ARCH ($HOST, static)"
  echo "key: $KEY"
  echo "built: $(date -u +%Y-%m-%dT%H:%M:%SZ) in $((SECONDS - T0)) s"
  for p in "${SRC_PKGS[@]}"; do echo "source $p $(vd_fetched_version "$p")"; done
  for p in "${KEY_TOOLS[@]}"; do echo "tool $p $(vd_pkg_version "$p")"; done
  echo "CFLAGS: $CFLAGS"
} >"$PREFIX/manifest.txt"

rm -rf "$BUILD" "$PREFIX"/share/man "$PREFIX"/share/doc
vd_finish "$PREFIX"
vd_log "prefix ready in $((SECONDS - T0)) s: $PREFIX ($(du -sh "$PREFIX" | cut -f1))"
echo "$PREFIX"
