#!/bin/bash
# The whole show at 320x240: every one of the nine parts is reached and shows
# a picture around its midpoint (not a black or empty frame).
set -uo pipefail
BUILD=$(cd "${1:-build}" && pwd)
cd "$BUILD"
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

./vormark-capture --size 320x240 --fps 10 --frames "$OUT/f" >"$OUT/log" 2>"$OUT/err"
rc=$?
[ "$rc" -eq 0 ] || fail "the show ended with status $rc: $(tail -3 "$OUT/err")"
for p in 1 2 3 4 5 6 7 8 9; do
  frames=( $(ls "$OUT/f" | grep -- "-part$p-[a-z]*\.png$" | sort) )
  n=${#frames[@]}
  [ "$n" -gt 0 ] || fail "part $p drew no frames"
  # Parts 1 and 9 show their scene only in the second after each flash, so
  # look at the brightest of the few frames around the midpoint.
  best=0
  for i in $(seq $((n / 2 - 3)) $((n / 2 + 3))); do
    [ "$i" -ge 0 ] && [ "$i" -lt "$n" ] || continue
    m=$(convert "$OUT/f/${frames[$i]}" -colorspace Gray -format "%[fx:mean*255]" info:)
    best=$(awk "BEGIN{print ($m > $best) ? $m : $best}")
  done
  awk "BEGIN{exit !($best > 4)}" || fail "part $p shows no picture around its midpoint (mean $best)"
  echo "part $p: $n frames, mean brightness $best around the midpoint"
done
echo "PASS"
