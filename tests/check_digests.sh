#!/bin/bash
# Checks one build against the reference digests of tests/digests/: every
# 30th frame of the show at 320x240 and 640x480 (30 fps), each part's digest
# and the soundtrack's WAV must be exactly the recorded ones.
#
#   bash tests/check_digests.sh BUILD_DIR [RUNNER...]
#
# RUNNER as for scripts/show-digests.sh: qemu for the arm64 build or for the
# x86-64 build on an older processor model, wine for the Windows build, node
# for the browser build's offline renderer (VORMARK_CAPTURE then names the
# program). No tolerance: every line must be the recorded one. VORMARK_SIMD
# passes through (scalar forces the plain paths), and so does VORMARK_THREADS
# (the number of drawing threads: every number gives the same frames). Environment: DIGEST_SIZES
# (default "320x240 640x480"); DIGEST_SECONDS compares an excerpt: the
# recorded frames up to its end (no part or WAV lines); DIGEST_LABEL names the
# run in the report (default: the build folder's name).
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:?build folder}
shift
RUNNER=("$@")
SIZES=${DIGEST_SIZES:-320x240 640x480}
LABEL="${DIGEST_LABEL:-$(basename "$BUILD")}${VORMARK_SIMD:+ VORMARK_SIMD=$VORMARK_SIMD}${VORMARK_THREADS:+ VORMARK_THREADS=$VORMARK_THREADS}"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
fail=0

for size in $SIZES; do
  ref=$ROOT/tests/digests/show-$size.txt
  [ -s "$ref" ] || { echo "FAIL: $ref is missing (scripts/update-digests.sh makes it)"; fail=1; continue; }
  start=$SECONDS
  if ! bash "$ROOT/scripts/show-digests.sh" "$BUILD" "$size" "${RUNNER[@]}" >"$TMP/got.txt"; then
    echo "FAIL: $LABEL $size: the capture did not finish"
    fail=1
    continue
  fi
  cp "$ref" "$TMP/want.txt"
  if [ -n "${DIGEST_SECONDS:-}" ]; then
    # An excerpt: the recorded frames up to the excerpt's last frame.
    grep '^frame ' "$TMP/got.txt" >"$TMP/frames.txt"
    mv "$TMP/frames.txt" "$TMP/got.txt"
    grep '^frame ' "$ref" | head -n "$(wc -l <"$TMP/got.txt")" >"$TMP/want.txt"
  fi
  frames=$(grep -c '^frame ' "$TMP/got.txt")
  what="$frames frames${DIGEST_SECONDS:+ (the first $DIGEST_SECONDS s)}"
  [ -z "${DIGEST_SECONDS:-}" ] && what="$what, $(grep -c '^part ' "$TMP/got.txt") parts and the WAV"
  if [ "$frames" -eq 0 ]; then
    echo "FAIL: $LABEL $size: no frame digests"
    fail=1
  elif cmp -s "$TMP/want.txt" "$TMP/got.txt"; then
    echo "digests: $LABEL $size: $what as recorded ($((SECONDS - start)) s)"
  else
    echo "FAIL: $LABEL $size: not as recorded in $ref (- recorded, + this build):"
    diff "$TMP/want.txt" "$TMP/got.txt" | grep '^[<>]' | head -12 | sed 's/^</  -/; s/^>/  +/'
    # Which frames, part by part, and whether the sound differs too.
    differ=$(diff <(grep '^frame ' "$TMP/want.txt") <(grep '^frame ' "$TMP/got.txt") |
      awk '$1 == ">" { print $5, $3 }' | sort -n -k1,1 -k2,2 |
      awk '{ n++; if ($1 != p) { s = s "; part " $1 ":"; p = $1 } s = s " " $2 }
           END { printf "%d%s", n, s }')
    echo "  frames that differ: $differ"
    if [ -z "${DIGEST_SECONDS:-}" ]; then
      parts=$(diff <(grep '^part ' "$TMP/want.txt") <(grep '^part ' "$TMP/got.txt") |
        awk '$1 == ">" { printf " %s", $3 }')
      echo "  part digests that differ:${parts:- none}"
      cmp -s <(grep '^wav ' "$TMP/want.txt") <(grep '^wav ' "$TMP/got.txt") &&
        echo "  WAV: as recorded" || echo "  WAV: differs"
    fi
    fail=1
  fi
done
exit $fail
