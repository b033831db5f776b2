#!/bin/bash
# The offline renderer compiled to WebAssembly (build-wasm/vormark-capture.js,
# run by node) against the native one: the first 20 seconds of the show at
# 320x240 must give the same frame digests ("frame N part P SHA256"), frame
# for frame. On a mismatch the report says where: a different number of
# frames or parts changing on other frames (the music's timing), the frames
# before the show (start-up, the loading image and its fade), or how many
# frames of each part differ; every 25th frame is then also compared pixel by
# pixel (tests/web/compare_frames.mjs).
#
# Bit for bit needs SLEEF's deterministic functions on both sides. Where the
# WebAssembly build has none (SLEEF's source package cannot be fetched to
# build it with emscripten; see scripts/deps/README.md), emscripten's C
# library stands in and its last bits differ: then the frames before the show
# must still be identical, the parts must change on the same frames, and the
# differing frames are counted and compared pixel by pixel, with at most
# 0.01 % of the pixels of the compared frames allowed to differ.
#
#   bash tests/web/node_digest.sh [BUILD_WASM_DIR] [NATIVE_BUILD_DIR]
set -uo pipefail
SRC=$(cd "$(dirname "$0")/../.." && pwd)
WASM=$(cd "${1:-$SRC/build-wasm}" && pwd)
NATIVE=$(cd "${2:-$SRC/build}" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
[ -f "$WASM/vormark-capture.js" ] || fail "$WASM/vormark-capture.js is missing (bash scripts/web.sh builds it)"
[ -x "$NATIVE/vormark-capture" ] || fail "$NATIVE/vormark-capture is missing"
export NODE_OPTIONS=--no-experimental-fetch
# The elementary functions first: the recorded bits under node too.
bash "$SRC/tests/fmath_digest_check.sh" "$WASM/vormark-fmath-digest.js" node || fail "fmath digest under node"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
ln -s "$NATIVE/data.pak" "$WORK/data.pak"
ARGS=(--size 320x240 --seconds 20 --digest)

cd "$WORK"
t0=$SECONDS
"$NATIVE/vormark-capture" "${ARGS[@]}" >native.txt 2>native.err || fail "native capture: $(tail -3 native.err)"
t1=$SECONDS
node "$WASM/vormark-capture.js" "${ARGS[@]}" >web.txt 2>web.err || fail "node capture: $(tail -3 web.err)"
t2=$SECONDS
echo "capture of 20 s at 320x240: native $((t1 - t0)) s, node $((t2 - t1)) s"

grep '^frame ' native.txt >native.frames
grep '^frame ' web.txt >web.frames
n=$(wc -l <native.frames)
[ "$n" -gt 1000 ] || fail "only $n frames from the native capture"
[ "$(wc -l <web.frames)" -eq "$n" ] || fail "node presented $(wc -l <web.frames) frames, native $n"
cut -d' ' -f1-4 native.frames >native.parts
cut -d' ' -f1-4 web.frames >web.parts
cmp -s native.parts web.parts ||
  fail "the parts change on different frames: $(diff native.parts web.parts | head -4 | tr '\n' ' ')"
# The frames before the first part: start-up, the loading fade, black.
shown=$(awk '$4 != 0 { print NR - 1; exit }' native.frames)
head -n "$shown" native.frames >native.before
head -n "$shown" web.frames >web.before
cmp -s native.before web.before || fail "frames before the show differ: $(diff native.before web.before | head -2 | tr '\n' ' ')"
differ=$(paste -d' ' native.frames web.frames | awk '$5 != $10' | wc -l)
echo "digests: $n frames, parts on the same frames, the $shown frames before the show identical; $differ frames differ"
if [ "$differ" -eq 0 ]; then
  echo "PASS: the WebAssembly offline renderer under node gives the native build's $n frames, bit for bit"
  exit 0
fi
paste -d' ' native.frames web.frames | awk '$5 != $10 { d[$4]++ } { t[$4]++ }
  END { for (p in t) printf "  part %s: %d of %d frames differ\n", p, d[p] + 0, t[p] }' | sort
"$NATIVE/vormark-capture" --size 320x240 --seconds 20 --frames native-png --every 25 >/dev/null 2>&1 ||
  fail "native capture of frames"
node "$WASM/vormark-capture.js" --size 320x240 --seconds 20 --frames web-png --every 25 >/dev/null 2>&1 ||
  fail "node capture of frames"
if grep -q '^SLEEF_FOUND:INTERNAL=1$' "$WASM/CMakeCache.txt"; then
  node "$SRC/tests/web/compare_frames.mjs" native-png web-png
  fail "$differ of $n frames differ between the native and the WebAssembly build"
fi
node "$SRC/tests/web/compare_frames.mjs" native-png web-png 0.01 ||
  fail "the WebAssembly build's frames differ from the native build's in more than a few pixels"
echo "PASS: without SLEEF in the WebAssembly build, $differ of $n frames differ in their last bits" \
  "(emscripten's C library), the pixels by the few above"
