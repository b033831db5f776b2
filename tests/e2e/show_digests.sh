#!/bin/bash
# The show's frames and sound are the ones recorded in tests/digests/, with
# this build's fast paths and with the scalar path forced, all at once (the
# arm64 build is checked against the same lists by scripts/test-arm64.sh).
# Each size runs on its own with a different number of drawing threads, so
# that 1, 2, 3 and 4 threads are each held to the recorded frames at no cost
# beyond the runs of both sizes.
set -uo pipefail
BUILD=$(cd "${1:-build}" && pwd)
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
run() {  # run NAME SIZE THREADS [SIMD]
  env DIGEST_SIZES="$2" VORMARK_THREADS="$3" ${4:+VORMARK_SIMD=$4} \
    bash "$ROOT/tests/check_digests.sh" "$BUILD" >"$OUT/$1" 2>&1
}
run fast-small 320x240 1 &
a=$!
run fast-large 640x480 2 &
b=$!
run scalar-small 320x240 3 scalar &
c=$!
run scalar-large 640x480 4 scalar &
d=$!
fail=0
for p in $a $b $c $d; do wait "$p" || fail=1; done
cat "$OUT/fast-small" "$OUT/fast-large" "$OUT/scalar-small" "$OUT/scalar-large"
exit $fail
