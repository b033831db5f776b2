#!/bin/bash
# Moments reached by a jump are the moments of a straight run: for each row
# of the table below, vormark-capture --from (or --part) starts at the row's
# frame, and the digests it gives (every 30th frame at 30 fps, --every 30)
# must be the recorded ones of a whole run (tests/digests/) for the same
# frame numbers. Its first frame must be the row's, in the row's part.
#
#   bash tests/check_seek.sh BUILD_DIR [RUNNER...]
#
# RUNNER and VORMARK_CAPTURE as for scripts/show-digests.sh (qemu, wine or
# node before the program). Environment: SEEK_SIZES (default "320x240
# 640x480"); SEEK_FRAMES, the rows to run by their frame (default: all);
# SEEK_LABEL names the run in the report (default: the build folder's name).
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:?build folder}" && pwd)
shift
RUNNER=("$@")
SIZES=${SEEK_SIZES:-320x240 640x480}
LABEL=${SEEK_LABEL:-$(basename "$BUILD")}
CAPTURE=${VORMARK_CAPTURE:-./vormark-capture}
# At 30 fps the show's first frame (show time 0) is frame 32: the loading
# image, 30 frames of its fade and one black frame come before it.
FIRST_SHOW_FRAME=32

# frame  how     part  what the moment shows
MOMENTS="
146   from    0  the last black frame before the first part
147   part:1  1  the first part's first frame
900   from    2  the tunnels, mid-part
1183  from    2  the frame before the face
1184  part:3  3  the face's first frame
1212  from    3  the frame a trigger arrives on (the face's spin)
1213  from    3  the frame after that trigger
1900  from    4  the description, mid-part
2150  from    5  the greetings inside their fade from black
2451  part:6  6  the wobble's first frame
2470  from    6  the wobble just after its first trigger
2560  from    6  the wobble's mesh as the last trigger left it
3200  from    7  the text scene, mid-part
3530  from    7  the text scene inside its fade to black
4140  from    8  the mirror inside its flicker
4178  from    8  the frame before the last part
4179  part:9  9  the last part's first frame
4400  from    9  the outro, mid-part
"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
cd "$BUILD"
fail=0
runs=0
for size in $SIZES; do
  ref=$ROOT/tests/digests/show-$size.txt
  [ -s "$ref" ] || { echo "FAIL: $ref is missing"; fail=1; continue; }
  while read -r frame how part what; do
    [ -n "$frame" ] || continue
    if [ -n "${SEEK_FRAMES:-}" ] && ! [[ " $SEEK_FRAMES " == *" $frame "* ]]; then continue; fi
    # Show time of the frame, cut to 4 decimals: the first frame at or past
    # it is the frame itself.
    k=$((frame - FIRST_SHOW_FRAME))
    from=$(awk -v k="$k" 'BEGIN { printf "%.4f", int(k / 30 * 10000) / 10000 }')
    if [ "$how" = from ]; then args=(--from "$from"); else args=(--part "${how#part:}"); fi
    # Up to the second reference frame after the row's frame.
    until=$(awk -v k="$k" 'BEGIN { printf "%.4f", (k + 61) / 30 }')
    "${RUNNER[@]}" "$CAPTURE" --size "$size" --fps 30 --digest --every 30 "${args[@]}" --seconds "$until" \
      >"$TMP/out" 2>"$TMP/err"
    rc=$?
    runs=$((runs + 1))
    name="$LABEL $size ${args[*]} (frame $frame, $what)"
    if [ "$rc" -ne 0 ]; then
      echo "FAIL: $name: status $rc: $(tail -2 "$TMP/err" | tr -d '\r')"
      fail=1
      continue
    fi
    start=$(tr -d '\r' <"$TMP/err" | sed -n 's/.*: from frame \([0-9]*\) (show time [0-9.]* s, part \([0-9]*\) .*/\1 \2/p')
    if [ "$start" != "$frame $part" ]; then
      echo "FAIL: $name: started at frame and part '$start', not '$frame $part'"
      fail=1
      continue
    fi
    tr -d '\r' <"$TMP/out" | grep '^frame ' >"$TMP/got"
    awk 'NR == FNR { want[$2] = 1; next } ($2 in want)' "$TMP/got" "$ref" | grep '^frame ' >"$TMP/want"
    given=$(wc -l <"$TMP/got")
    if [ "$given" -lt 2 ] || [ "$(awk '{ print $2 }' "$TMP/got" | head -1)" -lt "$frame" ]; then
      echo "FAIL: $name: $given digests from frame $(head -1 "$TMP/got" | awk '{ print $2 }'), not two from $frame on"
      fail=1
    elif ! cmp -s "$TMP/want" "$TMP/got"; then
      echo "FAIL: $name: not the recorded frames (- recorded, + after the jump):"
      diff "$TMP/want" "$TMP/got" | grep '^[<>]' | sed 's/^</  -/; s/^>/  +/'
      fail=1
    else
      echo "seek: $name: frames $(awk '{ printf "%s%s", (NR > 1 ? ", " : ""), $2 }' "$TMP/got") as recorded"
    fi
  done <<<"$MOMENTS"
done
[ "$runs" -gt 0 ] || { echo "FAIL: no moment was run (SEEK_FRAMES: ${SEEK_FRAMES:-})"; exit 1; }
exit $fail
