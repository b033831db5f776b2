#!/bin/bash
# The show's frames and sound are the ones recorded in tests/digests/, with
# this build's fast paths and with the scalar path forced, both at once (the
# arm64 build is checked against the same lists by scripts/test-arm64.sh).
set -uo pipefail
BUILD=$(cd "${1:-build}" && pwd)
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
bash "$ROOT/tests/check_digests.sh" "$BUILD" >"$OUT/fast" 2>&1 &
fast=$!
VORMARK_SIMD=scalar bash "$ROOT/tests/check_digests.sh" "$BUILD" >"$OUT/scalar" 2>&1 &
scalar=$!
fail=0
wait $fast || fail=1
wait $scalar || fail=1
cat "$OUT/fast" "$OUT/scalar"
exit $fail
