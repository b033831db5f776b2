#!/bin/bash
# The Windows build draws what the Linux build draws: vormark-capture.exe
# under wine (headless: the capture opens no window) and the Linux
# vormark-capture render the start of the show - the loading image, its fade
# and the first seconds of part 1 - from the same data.pak on the same
# virtual clock, and every K-th frame is compared.
#
# The Linux build's elementary functions are SLEEF's deterministic ones; the
# Windows build has no SLEEF (its libraries come from Debian's source
# packages, and SLEEF's is not to be had) and takes MinGW's C library, whose
# last bits differ: so a few frames may differ by a few pixels.
#
# Every frame must be in the same part on both. Frames whose digests differ
# are compared pixel by pixel from their PNG files: the count of differing
# pixels and the largest difference per channel are reported, and the mean
# absolute difference of every channel must stay under 1 (of 255). Frames
# whose digests agree are bit-identical; their count is reported.
#
#   bash tests/win/capture_compare.sh BUILD_WIN [BUILD]
# WIN_COMPARE_SECONDS (default 14: part 1 starts 7.68 s into the music) and
# WIN_COMPARE_EVERY (default 4) change the span and the step.
set -uo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
BUILD_WIN=$(cd "${1:-build-win}" && pwd)
BUILD=$(cd "${2:-$BUILD_WIN/../build}" && pwd)
source "$HERE/lib/wine.sh"
source "$HERE/lib/compare.sh"
fail() { echo "FAIL: $*"; exit 1; }
for f in "$BUILD_WIN/vormark-capture.exe" "$BUILD/vormark-capture" "$BUILD/data.pak"; do
  [ -f "$f" ] || fail "$f is missing"
done
SPAN=${WIN_COMPARE_SECONDS:-14}
EVERY=${WIN_COMPARE_EVERY:-4}
OUT=$(mktemp -d)
trap 'wine_stop; rm -rf "$OUT"' EXIT

# Both programs in folders of their own with the Linux build's data.pak.
ARGS=(--size 640x480 --fps 60 --seconds "$SPAN" --every "$EVERY" --frames frames --digest)
mkdir -p "$OUT/linux" "$OUT/win"
ln -s "$BUILD/data.pak" "$OUT/linux/data.pak"
ln -s "$BUILD/data.pak" "$OUT/win/data.pak"
(cd "$OUT/linux" && timeout -k 5 1200 "$BUILD/vormark-capture" "${ARGS[@]}" >digest.txt 2>err.txt) ||
  fail "the Linux capture failed: $(tail -5 "$OUT/linux/err.txt")"
t0=$SECONDS
(cd "$OUT/win" && timeout -k 5 1800 wine "$BUILD_WIN/vormark-capture.exe" "${ARGS[@]}" >digest-crlf.txt \
  2>err.txt) || fail "the Windows capture failed: $(tr -d '\r' <"$OUT/win/err.txt" | tail -5)"
echo "Windows capture: $SPAN s of show at 640x480 under wine in $((SECONDS - t0)) s"
tr -d '\r' <"$OUT/win/digest-crlf.txt" >"$OUT/win/digest.txt"

compare_captures "$OUT/linux" "$OUT/win" || fail "the Windows frames do not agree with the Linux frames"
echo "PASS: the Windows capture agrees with the Linux capture"
