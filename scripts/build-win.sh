#!/bin/bash
# Cross-builds the demo for Windows x64 into build-win/ on this Debian
# machine: the third-party libraries (scripts/deps/win64.sh; cached outside
# the checkout, so only the first run on a machine builds them), then
# vormark.exe and vormark-capture.exe with MinGW-w64 through
# cmake/toolchain-mingw64.cmake, statically linked, with the content pack
# beside them. data.pak is the same file on every platform: the Linux build
# in build/ makes it (BUILD_TARGETS below adds more Linux targets, e.g.
# vormark-capture for the tests).
#
#   bash scripts/build-win.sh            # build-win/vormark.exe, vormark-capture.exe, data.pak
#
# The content tool is built as well (build-win/vormark-content.exe, with
# FreeType from scripts/deps/freetype.sh), only to show that it writes the
# Linux build's data.pak (tests/check_pak.sh); the release does
# not ship it.
#
# Two cores are shared: everything runs under nice with JOBS (2) jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_WIN=${BUILD_WIN:-build-win}
JOBS=${JOBS:-2}
NICE=(nice -n 5)

echo "build-win: data.pak from the Linux build"
JOBS=$JOBS BUILD_TARGETS="content ${BUILD_TARGETS:-}" "${NICE[@]}" bash scripts/build.sh
[ -f build/data.pak ] || { echo "build-win: build/data.pak was not made"; exit 1; }

echo "build-win: third-party libraries (scripts/deps/win64.sh)"
PREFIX=$(bash scripts/deps/win64.sh | tail -n 1)
[ -f "$PREFIX/.complete" ] || { echo "build-win: no library prefix ($PREFIX)"; exit 1; }
# FreeType for the content tool, which is built too: not for the release (the
# pack is the Linux build's), but to show that it writes the same data.pak.
FT_PREFIX=$(bash scripts/deps/freetype.sh win64 | tail -n 1)
[ -f "$FT_PREFIX/.complete" ] || { echo "build-win: no FreeType prefix ($FT_PREFIX)"; exit 1; }

# A new prefix (new library versions, a changed build script) has other
# paths: CMake's cached pkg-config results would still name the old ones.
if [ -f "$BUILD_WIN/CMakeCache.txt" ] &&
   { ! grep -qx "VORMARK_DEPS_PREFIX:[A-Z]*=$PREFIX" "$BUILD_WIN/CMakeCache.txt" ||
     ! grep -qx "VORMARK_CONTENT_DEPS_PREFIX:[A-Z]*=$FT_PREFIX" "$BUILD_WIN/CMakeCache.txt"; }; then
  echo "build-win: the library prefix changed, configuring $BUILD_WIN afresh"
  rm -rf "$BUILD_WIN/CMakeCache.txt" "$BUILD_WIN/CMakeFiles"
fi
echo "build-win: configuring $BUILD_WIN against $PREFIX"
log="/tmp/vormark-$(basename "$BUILD_WIN").configure.log"
# The same build type and flags as the Linux build, so that the two builds'
# frames compare.
"${NICE[@]}" cmake -S . -B "$BUILD_WIN" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
  -DVORMARK_DEPS_PREFIX="$PREFIX" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORMARK_CONTENT=ON -DVORMARK_CONTENT_DEPS_PREFIX="$FT_PREFIX" \
  -DVORMARK_DATA_PAK="$PWD/build/data.pak" >"$log" 2>&1 || { cat "$log"; exit 1; }
echo "build-win: compiling with $JOBS jobs"
"${NICE[@]}" cmake --build "$BUILD_WIN" -j "$JOBS"
echo "build-win: $BUILD_WIN/vormark.exe $BUILD_WIN/vormark-capture.exe $BUILD_WIN/vormark-content.exe $BUILD_WIN/data.pak"
