#!/bin/bash
# The x86-64 build on a processor without AVX, AVX2 and FMA: the whole show
# at 320x240 run under `qemu-x86_64 -cpu Nehalem` (an Intel Core i7 of 2008,
# SSE4.2 at most) must give the frames, part digests and soundtrack recorded
# in tests/digests/. The runtime switch then picks the SSE2 paths by itself,
# and any code the compiler or a library chose by the processor's features
# runs its older variant. About 95 s here (320x240 only: 640x480 would take
# four times as long; the native runs check that size).
set -uo pipefail
BUILD=$(cd "${1:-build}" && pwd)
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
command -v qemu-x86_64 >/dev/null ||
  { echo "FAIL: qemu-x86_64 is not installed (bash scripts/setup.sh installs qemu-user)"; exit 1; }
# qemu-user ignores SIGTERM: a hung run is killed.
DIGEST_SIZES=320x240 DIGEST_LABEL="$(basename "$BUILD") under qemu-x86_64 -cpu Nehalem" \
  bash "$ROOT/tests/check_digests.sh" "$BUILD" timeout -s KILL 500 qemu-x86_64 -cpu Nehalem
