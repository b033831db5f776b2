#!/bin/bash
# The browser build computes what the Linux build does, bit for bit: its
# offline renderer (build-wasm/vormark-capture.js, the same program compiled
# to WebAssembly) plays the whole show under node, and its digests - every
# 30th frame at 30 fps, each part's digest and the soundtrack's WAV - must be
# the ones recorded in tests/digests/ from the Linux x86-64 build
# (tests/check_digests.sh, the same check as for the Linux builds). No
# tolerance: one differing frame fails. About 15 s of node per size here.
# A moment reached by --from gives the recorded frames too (tests/check_seek.sh,
# one row).
#
#   bash tests/web/node_digest.sh [BUILD_WASM_DIR] [NATIVE_BUILD_DIR]
#
# DIGEST_SIZES (default 320x240 640x480) and DIGEST_SECONDS as
# tests/check_digests.sh takes them.
set -uo pipefail
SRC=$(cd "$(dirname "$0")/../.." && pwd)
WASM=$(cd "${1:-$SRC/build-wasm}" && pwd)
NATIVE=$(cd "${2:-$SRC/build}" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
[ -f "$WASM/vormark-capture.js" ] || fail "$WASM/vormark-capture.js is missing (bash scripts/web.sh builds it)"
[ -f "$NATIVE/data.pak" ] || fail "$NATIVE/data.pak is missing"
command -v node >/dev/null || fail "node is not installed (bash scripts/setup.sh)"
# node 20's fetch() breaks the loader of emscripten 3.1.6.
export NODE_OPTIONS=--no-experimental-fetch
# The elementary functions first: the recorded bits under node too.
bash "$SRC/tests/fmath_digest_check.sh" "$WASM/vormark-fmath-digest.js" node || fail "fmath digest under node"
# The program beside the pack it reads, as the browser page has it.
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
ln -s "$WASM/vormark-capture.js" "$WASM/vormark-capture.wasm" "$NATIVE/data.pak" "$WORK/"
VORMARK_CAPTURE=vormark-capture.js DIGEST_LABEL="browser build under node" \
  bash "$SRC/tests/check_digests.sh" "$WORK" timeout -s KILL 900 node || exit 1
VORMARK_CAPTURE=vormark-capture.js SEEK_LABEL="browser build under node" SEEK_FRAMES=2470 SEEK_SIZES=320x240 \
  bash "$SRC/tests/check_seek.sh" "$WORK" timeout -s KILL 600 node
