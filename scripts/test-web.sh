#!/bin/bash
# The browser part of the test command: builds the browser build
# (scripts/web.sh: build-web/ and, for node, build-wasm/) and checks it:
#   - its compile and link commands (tests/flags_test.sh on build-wasm/);
#   - the page in headless chromium (tests/web/web_test.sh);
#   - the offline renderer under node gives the recorded digests of the whole
#     show and its soundtrack, bit for bit (tests/web/node_digest.sh);
#   - the content tool under node writes the Linux build's data.pak byte for
#     byte (tests/web/node_pak.sh);
#   - damaged content ends under node as on Linux (tests/web/node_bad_content.sh).
# Prints how long each step took.
#
#   bash scripts/test-web.sh [NATIVE_BUILD_DIR]     (default build/)
set -uo pipefail
cd "$(dirname "$0")/.."
NATIVE=${1:-build}
T0=$SECONDS
status=0
run() {
  local name=$1 t=$SECONDS
  shift
  echo "test-web: $name"
  "$@" 2>&1 | sed 's/^/    /'
  if [ "${PIPESTATUS[0]}" -eq 0 ]; then
    echo "test-web: $name passed in $((SECONDS - t)) s"
  else
    echo "test-web: $name FAILED in $((SECONDS - t)) s"
    status=1
  fi
}
t=$SECONDS
if ! bash scripts/web.sh; then
  echo "test-web: FAILED: the browser build"
  exit 1
fi
echo "test-web: built in $((SECONDS - t)) s"
run flags bash tests/flags_test.sh build-wasm
run chromium bash tests/web/web_test.sh build-web
run node_digest bash tests/web/node_digest.sh build-wasm "$NATIVE"
run node_pak bash tests/web/node_pak.sh build-wasm "$NATIVE"
run node_bad_content bash tests/web/node_bad_content.sh build-wasm "$NATIVE"
echo "test-web: browser tests took $((SECONDS - T0)) s in all"
[ $status -eq 0 ] && echo "test-web: everything passed" || echo "test-web: FAILED (see above)"
exit $status
