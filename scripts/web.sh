#!/bin/bash
# Builds the demo for the browser into build-web/, a static folder any web
# server can serve as it is:
#
#   build-web/index.html    the page (web/index.html): the start-up choices,
#                           the progress line, the canvas
#   build-web/vormark.js    the program's loader (a factory, VormarkModule)
#   build-web/vormark.wasm  the program, WebAssembly
#   build-web/data.pak      the content pack, made by the host build
#
#   bash scripts/web.sh            build, and print what a viewer downloads
#   bash scripts/web.sh --serve    ... then serve it on 127.0.0.1 (PORT=8080)
#
# The third-party libraries come from scripts/deps/web.sh (Debian's source
# packages built with Debian's emscripten, cached outside the checkout); the
# content pack from the host build in build/ (scripts/build.sh). The objects
# and the offline renderer for node (vormark-capture.js, run as
# `node build-wasm/vormark-capture.js ...` from a folder holding data.pak)
# are in build-wasm/, with the content tool for node (vormark-content.js,
# FreeType from scripts/deps/freetype.sh), which the tests run to show that
# it writes the host's data.pak.
set -euo pipefail
cd "$(dirname "$0")/.."
SERVE=0
for a in "$@"; do
  case $a in
    --serve) SERVE=1 ;;
    *) echo "usage: bash scripts/web.sh [--serve]" >&2; exit 2 ;;
  esac
done
JOBS=${JOBS:-2}
# The optimiser needs acorn from Debian's node modules; node 20's fetch()
# breaks the loader of emscripten 3.1.6.
export NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch
# emcc starts once per file: Debian's python3 directly, not through a shim.
if [ -x /usr/bin/python3 ]; then export EMSDK_PYTHON=/usr/bin/python3; fi

# VORMARK_DEPS_PREFIX names a prefix built before (by scripts/deps/web.sh)
# instead of asking the script.
if [ -n "${VORMARK_DEPS_PREFIX:-}" ]; then
  PREFIX=$VORMARK_DEPS_PREFIX
else
  echo "web: third-party libraries (scripts/deps/web.sh)"
  PREFIX=$(bash scripts/deps/web.sh | tail -n 1)
fi
[ -f "$PREFIX/lib/libSDL2.a" ] || { echo "web: no libraries in '$PREFIX'" >&2; exit 1; }
# FreeType for the content tool under node (not part of the page): it shows
# that the browser build writes the same data.pak (tests/web/node_pak.sh).
if [ -n "${VORMARK_CONTENT_DEPS_PREFIX:-}" ]; then
  FT_PREFIX=$VORMARK_CONTENT_DEPS_PREFIX
else
  echo "web: FreeType for the content tool (scripts/deps/freetype.sh web)"
  FT_PREFIX=$(bash scripts/deps/freetype.sh web | tail -n 1)
fi
[ -f "$FT_PREFIX/lib/libfreetype.a" ] || { echo "web: no FreeType in '$FT_PREFIX'" >&2; exit 1; }

echo "web: the content pack from the host build"
BUILD_TARGETS=content JOBS=$JOBS bash scripts/build.sh >/tmp/vormark-web-host.log 2>&1 \
  || { tail -n 40 /tmp/vormark-web-host.log; exit 1; }

# New prefixes (new library versions, a changed build script) have other
# paths: CMake's cached pkg-config results would still name the old ones.
if [ -f build-wasm/CMakeCache.txt ] &&
   { ! grep -qx "VORMARK_DEPS_PREFIX:[A-Z]*=$PREFIX" build-wasm/CMakeCache.txt ||
     ! grep -qx "VORMARK_CONTENT_DEPS_PREFIX:[A-Z]*=$FT_PREFIX" build-wasm/CMakeCache.txt; }; then
  echo "web: a library prefix changed, configuring build-wasm afresh"
  rm -rf build-wasm/CMakeCache.txt build-wasm/CMakeFiles
fi
echo "web: compiling to WebAssembly in build-wasm/"
nice -n 5 cmake -S . -B build-wasm -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-web.cmake \
  -DVORMARK_DEPS_PREFIX="$PREFIX" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORMARK_CONTENT=ON -DVORMARK_CONTENT_DEPS_PREFIX="$FT_PREFIX" \
  >/tmp/vormark-build-wasm.configure.log 2>&1 \
  || { cat /tmp/vormark-build-wasm.configure.log; exit 1; }
nice -n 5 cmake --build build-wasm -j "$JOBS" --target vormark vormark-capture vormark-fmath-digest vormark-content

mkdir -p build-web
cp web/index.html build-web/index.html
cp build-wasm/vormark.js build-wasm/vormark.wasm build-web/
cp build/data.pak build-web/data.pak

# What a viewer downloads, as it travels from a host that compresses (gzip).
total=0 totalz=0
for f in index.html vormark.js vormark.wasm data.pak; do
  size=$(stat -c %s "build-web/$f")
  sizez=$(gzip -9 -c "build-web/$f" | wc -c)
  total=$((total + size)) totalz=$((totalz + sizez))
  printf 'web:   %-13s %9d bytes, %9d gzip\n' "$f" "$size" "$sizez"
done
awk -v t="$total" -v z="$totalz" \
  'BEGIN { printf "web: a viewer downloads %.2f MB (%.2f MB with gzip)\n", t / 1048576, z / 1048576 }'
echo "web: ready in build-web/"

if [ "$SERVE" -eq 1 ]; then
  PORT=${PORT:-8080}
  echo "web: serving build-web/ at http://127.0.0.1:$PORT/ (Ctrl-C stops it)"
  exec python3 -m http.server --bind 127.0.0.1 --directory build-web "$PORT"
fi
