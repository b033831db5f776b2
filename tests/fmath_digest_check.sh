#!/bin/bash
# The elementary functions (base/fmath.h) must give the same bits on every
# target: runs vormark-fmath-digest, under a runner where one is given (qemu,
# wine, node), and compares its lines with tests/digests/fmath.txt.
#   bash tests/fmath_digest_check.sh PROGRAM [RUNNER...]
# e.g. tests/fmath_digest_check.sh build-win/vormark-fmath-digest.exe wine
#      tests/fmath_digest_check.sh build-wasm/vormark-fmath-digest.js node
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PROG=$1
shift
[ -e "$PROG" ] || { echo "fmath digest: FAIL: $PROG is missing"; exit 1; }
want=$ROOT/tests/digests/fmath.txt
got=$(mktemp)
trap 'rm -f "$got"' EXIT
if [ $# -gt 0 ]; then
  "$@" "$PROG" 2>/dev/null | tr -d '\r' >"$got"
else
  "$PROG" >"$got"
fi
if ! diff -u "$want" "$got"; then
  echo "fmath digest: FAIL: ${*:+$* }$(basename "$PROG") differs from tests/digests/fmath.txt (lines above)"
  exit 1
fi
echo "fmath digest: ${*:+$* }$(basename "$PROG") gives the recorded bits ($(sed -n 's/^all *//p' "$got" | cut -c1-16)...)"
