#!/bin/bash
# The Windows build draws and plays what the Linux build does, bit for bit:
# vormark-capture.exe under wine (headless: the capture opens no window)
# plays the whole show on its virtual clock, and its digests - every 30th
# frame at 30 fps, each part's digest and the soundtrack's WAV - must be the
# ones recorded in tests/digests/ from the Linux x86-64 build
# (tests/check_digests.sh, the same check as for the Linux builds). No
# tolerance: one differing frame fails. About 15 s of wine per size here.
# A moment reached by --from gives the recorded frames too (tests/check_seek.sh,
# one row).
#
#   bash tests/win/capture_compare.sh BUILD_WIN [BUILD]
#
# DIGEST_SIZES (default 320x240 640x480) and DIGEST_SECONDS as
# tests/check_digests.sh takes them.
set -uo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
BUILD_WIN=$(cd "${1:-build-win}" && pwd)
source "$HERE/lib/wine.sh"
trap wine_stop EXIT
for f in "$BUILD_WIN/vormark-capture.exe" "$BUILD_WIN/data.pak"; do
  [ -f "$f" ] || { echo "FAIL: $f is missing"; exit 1; }
done
# wine ignores SIGTERM while its server runs: a hung run is killed.
VORMARK_CAPTURE=vormark-capture.exe DIGEST_LABEL="Windows build under wine" \
  bash "$HERE/../check_digests.sh" "$BUILD_WIN" timeout -s KILL 1800 wine || exit 1
VORMARK_CAPTURE=vormark-capture.exe SEEK_LABEL="Windows build under wine" SEEK_FRAMES=2470 SEEK_SIZES=320x240 \
  bash "$HERE/../check_seek.sh" "$BUILD_WIN" timeout -s KILL 600 wine
