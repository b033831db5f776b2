#!/bin/bash
# Configures and builds into build/. With no BUILD_TARGETS everything is built
# (the demo, the tools, the tests, the benchmarks and the content pack
# build/data.pak); BUILD_TARGETS="vormark content" builds only those.
# Extra arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
echo "build: configuring $BUILD_DIR"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" > "/tmp/vormark-$(basename "$BUILD_DIR").configure.log" 2>&1 \
  || { cat "/tmp/vormark-$(basename "$BUILD_DIR").configure.log"; exit 1; }
targets=()
for t in ${BUILD_TARGETS:-}; do targets+=(--target "$t"); done
echo "build: compiling ${BUILD_TARGETS:-everything} with $JOBS jobs"
cmake --build "$BUILD_DIR" -j "$JOBS" "${targets[@]}"
