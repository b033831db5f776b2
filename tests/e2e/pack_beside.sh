#!/bin/bash
# Where the programs find data.pak: the working directory's, else the one
# beside the program (a release unpacked anywhere runs from any folder);
# loose files come from the working directory either way.
set -uo pipefail
BUILD=$(cd "${1:-build}" && pwd)
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
REF=$(cd "$(dirname "$0")/../digests" && pwd)/show-320x240.txt
frame0() {  # digest of frame 0, run from the folder $1
  (cd "$1" && "$BUILD/vormark-capture" --size 320x240 --fps 30 --seconds 0 --digest 2>"$OUT/err" |
     sed -n 's/^frame 0 part 0 //p')
}
want=$(sed -n 's/^frame 0 part 0 //p' "$REF")
[ -n "$want" ] || fail "no frame 0 in $REF"

# From an empty folder: the pack beside the program, the recorded loading image.
mkdir -p "$OUT/empty"
got=$(frame0 "$OUT/empty")
[ "$got" = "$want" ] || fail "from an empty folder frame 0 is $got, not the recorded $want: $(tail -n 2 "$OUT/err")"
grep -q "cannot be opened" "$OUT/err" && fail "from an empty folder the pack beside the program was not found"

# The working directory's pack wins, even a broken one (then only loose files).
mkdir -p "$OUT/broken"
echo "not a zip" >"$OUT/broken/data.pak"
(cd "$OUT/broken" && "$BUILD/vormark-capture" --size 320x240 --fps 30 --seconds 0 --digest \
   >"$OUT/broken.txt" 2>&1)
grep -q "cannot be opened\|cannot be read" "$OUT/broken.txt" ||
  fail "a broken data.pak in the working directory was passed over: $(head -n 3 "$OUT/broken.txt")"

# A loose file in the working directory wins over the pack beside the program.
mkdir -p "$OUT/loose"
convert -size 320x240 xc:'#ff0000' "PNG32:$OUT/loose/load_320.png"
(cd "$OUT/loose" && "$BUILD/vormark-capture" --size 320x240 --fps 30 --seconds 0 --frames "$OUT/lf" \
   >/dev/null 2>&1)
px=$(convert "$OUT/lf/frame-000000-part0-black.png" -format '%[fx:int(255*p{160,120}.r)],%[fx:int(255*p{160,120}.g)]' info:)
awk -v p="$px" 'BEGIN{split(p, c, ","); exit !(c[1] > 240 && c[2] < 16)}' || fail "the loose load_320.png in the working directory was not shown (centre $px)"
echo "PASS: data.pak beside the program from an empty folder; the working directory's pack and loose files win"
