#!/bin/bash
# The browser build in a real browser (tests/web/browser_test.mjs drives
# Debian's chromium, headless): the page served by `python3 -m http.server`
# on 127.0.0.1, and a copy of it whose data.pak is damaged. The checks wait
# for what they expect with generous limits and never judge a speed; the
# page's frame times beside the native build's are a benchmark,
# bench/web_timing.sh.
#
#   bash tests/web/web_test.sh [BUILD_WEB_DIR]
#
# CHECKS=show, CHECKS=start, CHECKS=dev or CHECKS=damaged runs only that one of
# browser_test.mjs's checks.
#
# Screenshots, the console and chromium's log are kept in
# BUILD_WEB_DIR/test-artefacts/.
set -uo pipefail
SRC=$(cd "$(dirname "$0")/../.." && pwd)
WEB=$(cd "${1:-$SRC/build-web}" && pwd)
OUT=$WEB/test-artefacts
fail() { echo "FAIL: $*"; exit 1; }
for f in index.html vormark.js vormark.wasm data.pak; do
  [ -f "$WEB/$f" ] || fail "$WEB/$f is missing (bash scripts/web.sh builds it)"
done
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
mkdir -p "$OUT"

# The served root: the page as built, and the same page with half a data.pak
# (its zip directory, at the end, is gone).
mkdir -p "$WORK/root/damaged"
ln -s "$WEB" "$WORK/root/site"
for f in index.html vormark.js vormark.wasm; do ln -s "$WEB/$f" "$WORK/root/damaged/$f"; done
size=$(stat -c %s "$WEB/data.pak")
head -c $((size / 2)) "$WEB/data.pak" >"$WORK/root/damaged/data.pak"

serve_folder "$WORK/root" "$WORK/server.log"

node "$SRC/tests/web/browser_test.mjs" --page "http://127.0.0.1:$PORT/site/" \
  --damaged "http://127.0.0.1:$PORT/damaged/" --out "$OUT" ${CHECKS:+--checks "$CHECKS"}
