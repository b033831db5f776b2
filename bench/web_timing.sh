#!/bin/bash
# The browser build's frame times beside the native build's: the page in
# headless chromium (tests/web/browser_test.mjs --timing) plays the whole show
# at 640x480 on its virtual clock, once to warm the browser's compiler and
# once measured, and vormark-capture --stats plays it natively just before
# and just after (the two means averaged). Prints one line per part: part,
# name, frames, web ms, native ms and their ratio.
#
#   bash bench/web_timing.sh [BUILD_WEB_DIR] [NATIVE_BUILD_DIR]
#
# TIMING_FPS (default 30) is the virtual clock's rate: every part gets some
# 350 to 700 frames, a second or more of drawing, so that a moment when
# another process has the processor weighs little on a part's mean. The
# figures are wall-clock times: a busy machine bends them, and they are
# reported, never judged. The status is 1 only when the page or the native
# renderer does not run through. The native runs' tables are kept in
# BUILD_WEB_DIR/timing-artefacts/.
set -uo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
WEB=$(cd "${1:-$SRC/build-web}" && pwd)
NATIVE=$(cd "${2:-$SRC/build}" && pwd)
TIMING_FPS=${TIMING_FPS:-30}
OUT=$WEB/timing-artefacts
fail() { echo "FAIL: $*"; exit 1; }
for f in index.html vormark.js vormark.wasm data.pak; do
  [ -f "$WEB/$f" ] || fail "$WEB/$f is missing (bash scripts/web.sh builds it)"
done
[ -x "$NATIVE/vormark-capture" ] || fail "$NATIVE/vormark-capture is missing"
command -v chromium >/dev/null || fail "chromium is not installed (bash scripts/setup.sh)"
command -v node >/dev/null || fail "node is not installed (bash scripts/setup.sh)"

source "$SRC/tests/web/serve.sh"
WORK=$(mktemp -d)
cleanup() {
  stop_server
  rm -rf "$WORK"
}
trap cleanup EXIT
rm -rf "$OUT"
mkdir -p "$OUT" "$WORK/root"
ln -s "$WEB" "$WORK/root/site"
serve_folder "$WORK/root" "$WORK/server.log"

node "$SRC/tests/web/browser_test.mjs" --timing --page "http://127.0.0.1:$PORT/site/" --out "$OUT" \
  --native "$NATIVE/vormark-capture" --timing-fps "$TIMING_FPS"
