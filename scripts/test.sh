#!/bin/bash
# Sets everything up, builds and runs every test: the unit tests and the
# end-to-end runs of the real binaries under Xvfb (the show's frame digests
# with the fast paths, with the scalar path and under qemu-x86_64 -cpu
# Nehalem among them), the arm64 build under qemu (flags, unit suite,
# data.pak, frame digests, soundtrack and the elementary functions' bits), the
# Windows build's tests under wine (digests, data.pak, flags among them), the
# unit suite under ASan + UBSan, the threaded tests under ThreadSanitizer, a
# short run of every fuzzer, the browser build (scripts/test-web.sh: flags,
# headless chromium, digests, data.pak and damaged content under node), and
# the releases as a viewer takes them (tests/release/). No test judges a speed
# (the browser's frame times are a benchmark, bench/web_timing.sh): a busy
# machine makes the run longer, not red. CI runs exactly this.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh arm64
bash scripts/build.sh

status=0
echo "test: running the test suite"
(cd build && ctest --output-on-failure -j 2) || status=1

echo "test: the arm64 build under qemu"
bash scripts/test-arm64.sh build || status=1

echo "test: the Windows build under wine"
bash scripts/test-win.sh || status=1

echo "test: sanitizer builds"
bash scripts/test-sanitizers.sh asan tsan || status=1

echo "test: a short run of every fuzzer"
bash scripts/fuzz.sh 8 || status=1

echo "test: the browser build"
bash scripts/test-web.sh build || status=1

echo "test: the releases (made again from this commit: the builds above make it quick)"
if bash scripts/release.sh; then
  bash tests/release/release_test.sh || status=1
else
  echo "test: scripts/release.sh failed"
  status=1
fi

if [ "$status" -ne 0 ]; then
  echo "test: FAILED (see above)"
else
  echo "test: everything passed"
fi
exit $status
