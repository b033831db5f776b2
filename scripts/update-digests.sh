#!/bin/bash
# Rewrites the reference digests in tests/digests/ from the x86-64 build in
# BUILD_DIR (default build/): every 30th frame of the whole show at 320x240
# and at 640x480 (30 fps), and the soundtrack's WAV. The show is played with
# the build's fast paths and again with the scalar path forced; the two must
# agree, or nothing is written. A change of these files is a change of the
# show's pixels or sound: look at the frames and review the diff before
# committing it.
#
#   bash scripts/update-digests.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
DEST=tests/digests
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
for size in 320x240 640x480; do
  echo "update-digests: $size, fast paths"
  bash scripts/show-digests.sh "$BUILD" "$size" >"$TMP/fast-$size.txt"
  echo "update-digests: $size, scalar path"
  VORMARK_SIMD=scalar bash scripts/show-digests.sh "$BUILD" "$size" >"$TMP/scalar-$size.txt"
  if ! cmp -s "$TMP/fast-$size.txt" "$TMP/scalar-$size.txt"; then
    echo "update-digests: the fast paths and the scalar path disagree at $size:" >&2
    diff "$TMP/scalar-$size.txt" "$TMP/fast-$size.txt" | head -20 >&2
    exit 1
  fi
done
mkdir -p "$DEST"
for size in 320x240 640x480; do cp "$TMP/fast-$size.txt" "$DEST/show-$size.txt"; done
git --no-pager diff --stat -- "$DEST" || true
echo "update-digests: written to $DEST"
