#!/bin/bash
# The browser build's content tool (build-wasm/vormark-content.js under node,
# with the host's files through NODERAWFS) writes the Linux build's data.pak
# byte for byte (tests/check_pak.sh).
#
#   bash tests/web/node_pak.sh [BUILD_WASM_DIR] [NATIVE_BUILD_DIR]
set -uo pipefail
SRC=$(cd "$(dirname "$0")/../.." && pwd)
WASM=$(cd "${1:-$SRC/build-wasm}" && pwd)
NATIVE=$(cd "${2:-$SRC/build}" && pwd)
export NODE_OPTIONS=--no-experimental-fetch
VORMARK_CONTENT_TOOL=vormark-content.js PAK_LABEL="the browser build under node" \
  bash "$SRC/tests/check_pak.sh" "$NATIVE/data.pak" "$WASM" timeout -s KILL 900 node
