#!/bin/bash
# Configures and builds into build/ (the demo, the tools, the tests and the
# content pack build/data.pak). Extra arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
echo "build: configuring $BUILD_DIR"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" > "/tmp/vormark-$(basename "$BUILD_DIR").configure.log" 2>&1 \
  || { cat "/tmp/vormark-$(basename "$BUILD_DIR").configure.log"; exit 1; }
echo "build: compiling with $JOBS jobs"
cmake --build "$BUILD_DIR" -j "$JOBS"
