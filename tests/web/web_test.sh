#!/bin/bash
# The browser build in a real browser (tests/web/browser_test.mjs drives
# Debian's chromium, headless): the page served by `python3 -m http.server`
# on 127.0.0.1, a copy of it whose data.pak is damaged, and a timing run
# compared with the native offline renderer's frame times of the same run.
#
#   bash tests/web/web_test.sh [BUILD_WEB_DIR] [NATIVE_BUILD_DIR]
#
# CHECKS=show,damaged runs only those of browser_test.mjs's checks.
#
# Screenshots, the console and chromium's log are kept in
# BUILD_WEB_DIR/test-artefacts/.
set -uo pipefail
SRC=$(cd "$(dirname "$0")/../.." && pwd)
WEB=$(cd "${1:-$SRC/build-web}" && pwd)
NATIVE=$(cd "${2:-$SRC/build}" && pwd)
# Frames a second of the timing runs' virtual clock: every part gets some
# 350 to 700 frames, a second or more of drawing, so that a moment when
# another process has the processor does not decide a part's mean.
TIMING_FPS=${TIMING_FPS:-30}
OUT=$WEB/test-artefacts
fail() { echo "FAIL: $*"; exit 1; }
for f in index.html vormark.js vormark.wasm data.pak; do
  [ -f "$WEB/$f" ] || fail "$WEB/$f is missing (bash scripts/web.sh builds it)"
done
[ -x "$NATIVE/vormark-capture" ] || fail "$NATIVE/vormark-capture is missing"
command -v chromium >/dev/null || fail "chromium is not installed (bash scripts/setup.sh)"
command -v node >/dev/null || fail "node is not installed (bash scripts/setup.sh)"

WORK=$(mktemp -d)
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
rm -rf "$OUT"
mkdir -p "$OUT"

# The served root: the page as built, and the same page with half a data.pak
# (its zip directory, at the end, is gone).
mkdir -p "$WORK/root/damaged"
ln -s "$WEB" "$WORK/root/site"
for f in index.html vormark.js vormark.wasm; do ln -s "$WEB/$f" "$WORK/root/damaged/$f"; done
size=$(stat -c %s "$WEB/data.pak")
head -c $((size / 2)) "$WEB/data.pak" >"$WORK/root/damaged/data.pak"

python3 -u -m http.server --bind 127.0.0.1 --directory "$WORK/root" 0 >"$WORK/server.log" 2>&1 &
server=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$WORK/server.log" | head -n 1)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || fail "the http server did not start: $(cat "$WORK/server.log")"

node "$SRC/tests/web/browser_test.mjs" --page "http://127.0.0.1:$port/site/" \
  --damaged "http://127.0.0.1:$port/damaged/" --out "$OUT" \
  --native "$NATIVE/vormark-capture" --timing-fps "$TIMING_FPS" ${CHECKS:+--checks "$CHECKS"}
