#!/bin/bash
# Prints the digests of the show as one build computes them: a line
# `frame N part P SHA256` for every 30th frame of the whole show at 30 fps,
# `part P NAME digests N SHA256` per part (vormark-capture --digest), and
# `wav SHA256 BYTES` for the soundtrack as the capture renders it.
#
#   bash scripts/show-digests.sh BUILD_DIR WxH [RUNNER...]
#
# RUNNER is put before the program, e.g. `timeout -s KILL 900 qemu-aarch64`
# for an arm64 build, `wine` for the Windows build, `node` for the browser
# build's offline renderer. The program runs in BUILD_DIR, which must hold
# data.pak; VORMARK_CAPTURE names it there (./vormark-capture, or
# vormark-capture.exe, vormark-capture.js). VORMARK_SIMD (scalar, sse2, avx2)
# passes through to the program; with DIGEST_SECONDS set only that much of the
# show is played (an excerpt).
set -euo pipefail
BUILD=$(cd "${1:?build folder}" && pwd)
SIZE=${2:?WxH}
shift 2
RUNNER=("$@")
cd "$BUILD"
[ -f data.pak ] || { echo "show-digests: $BUILD/data.pak is missing" >&2; exit 1; }
ARGS=(--size "$SIZE" --fps 30 --digest --every 30)
[ -n "${DIGEST_SECONDS:-}" ] && ARGS+=(--seconds "$DIGEST_SECONDS")
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
CAPTURE=${VORMARK_CAPTURE:-./vormark-capture}
"${RUNNER[@]}" "$CAPTURE" "${ARGS[@]}" --wav "$OUT/show.wav" >"$OUT/out" 2>"$OUT/err" ||
  { echo "show-digests: $CAPTURE failed:" >&2; tail -5 "$OUT/err" | tr -d '\r' >&2; exit 1; }
# Only the digest lines (the show also prints its sync values), without the
# carriage returns of a Windows program's lines.
tr -d '\r' <"$OUT/out" | grep -E '^(frame|part) '
echo "wav $(sha256sum <"$OUT/show.wav" | cut -d' ' -f1) $(stat -c %s "$OUT/show.wav")"
