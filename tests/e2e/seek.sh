#!/bin/bash
# Any moment of the show through vormark-capture --from and --part:
#   1. the table of moments of tests/check_seek.sh, at 320x240 and 640x480,
#      against the recorded digests of a whole run;
#   2. around part changes and triggers, every frame (not only every 30th)
#      is the frame of the same number in a whole run at 320x240, whose
#      every 30th frame and soundtrack are first checked against the record;
#   3. --wav with --from or --part holds the whole run's samples from the
#      first frame given, byte for byte;
#   4. a moment past the end, an unknown part or two starts are a wrong
#      command line: status 2 and a line saying why.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "${1:-build}" && pwd)
cd "$BUILD"
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# 1. The table, both sizes.
bash "$ROOT/tests/check_seek.sh" "$BUILD" || fail=1

# The whole run at 320x240, every frame, with its soundtrack.
./vormark-capture --size 320x240 --fps 30 --digest --every 1 --wav "$OUT/whole.wav" >"$OUT/whole.out" 2>"$OUT/whole.err" ||
  { echo "FAIL: the whole run: $(tail -2 "$OUT/whole.err")"; exit 1; }
grep '^frame ' "$OUT/whole.out" >"$OUT/whole"
ref=$ROOT/tests/digests/show-320x240.txt
cmp -s <(awk '$2 % 30 == 0' "$OUT/whole") <(grep '^frame ' "$ref") ||
  { echo "FAIL: the whole run at 320x240 is not the recorded one"; exit 1; }
[ "$(sha256sum <"$OUT/whole.wav" | cut -d' ' -f1) $(stat -c %s "$OUT/whole.wav")" = "$(grep '^wav ' "$ref" | cut -d' ' -f2-)" ] ||
  { echo "FAIL: the whole run's soundtrack is not the recorded one"; exit 1; }

# 2. Every frame around the moments where a part's state turns: the show
# time of a frame k frames after frame 32 (show time 0) is k / 30.
from_of() { awk -v k="$(($1 - 32))" 'BEGIN { printf "%.4f", int(k / 30 * 10000) / 10000 }'; }
# frame  options (FROM: --from the frame's time)  what
while read -r frame opt what; do
  [ -n "$frame" ] || continue
  if [ "$opt" = FROM ]; then args=(--from "$(from_of "$frame")"); else args=(--part "$opt"); fi
  until=$(from_of $((frame + 12)))
  ./vormark-capture --size 320x240 --fps 30 --digest --every 1 "${args[@]}" --seconds "$until" \
    >"$OUT/o" 2>"$OUT/e" || { bad "${args[*]}: $(tail -2 "$OUT/e")"; continue; }
  grep '^frame ' "$OUT/o" >"$OUT/got"
  awk -v f="$frame" '$2 >= f && $2 < f + 12' "$OUT/whole" >"$OUT/want"
  if [ "$(wc -l <"$OUT/got")" -ne 12 ] || ! cmp -s "$OUT/want" "$OUT/got"; then
    bad "${args[*]} ($what): not frames $frame to $((frame + 11)) of the whole run:"
    diff "$OUT/want" "$OUT/got" | grep '^[<>]' | head -6
  else
    echo "seek: ${args[*]} ($what): frames $frame to $((frame + 11)) as in the whole run"
  fi
done <<'ROWS'
1183 FROM the frame before the face, into it
1184 3    the face's first frame
1211 FROM the frame before a trigger
1212 FROM the frame a trigger arrives on
2104 FROM the frame before the greetings
2133 FROM the frame before the greetings' trigger (value 2)
2464 FROM the frame before the wobble's first trigger
3602 FROM the frame before the mirror
4178 FROM the frame before the outro
4179 9    the outro's first frame
ROWS

# 3. The soundtrack from the first frame given: 1470 sample frames (4 bytes
# each) per frame at 30 fps, after the 44 bytes of the WAV's header.
for args in "--from 81.2666" "--part 6 --seconds 90" "--from 148.5"; do
  # shellcheck disable=SC2086
  ./vormark-capture --size 320x240 --fps 30 $args --wav "$OUT/part.wav" >/dev/null 2>"$OUT/e" ||
    { bad "$args --wav: $(tail -2 "$OUT/e")"; continue; }
  first=$(sed -n 's/.*: from frame \([0-9]*\) .*/\1/p' "$OUT/e")
  bytes=$(($(stat -c %s "$OUT/part.wav") - 44))
  skip=$(((first - 32) * 1470 * 4))
  if [ -z "$first" ] || [ "$bytes" -le 0 ]; then
    bad "$args --wav: no first frame ($first) or no samples ($bytes bytes)"
  elif ! cmp -s <(tail -c +$((45 + skip)) "$OUT/whole.wav" | head -c "$bytes") <(tail -c +45 "$OUT/part.wav"); then
    bad "$args --wav: not the whole run's samples from frame $first"
  elif [[ "$args" != *--seconds* ]] && [ $((44 + skip + bytes)) -ne "$(stat -c %s "$OUT/whole.wav")" ]; then
    bad "$args --wav: does not end where the whole run's soundtrack ends"
  else
    echo "seek: $args --wav: $bytes bytes, the whole run's from frame $first"
  fi
done

# 4. Wrong command lines.
while read -r why args; do
  # shellcheck disable=SC2086
  ./vormark-capture --size 320x240 --fps 30 $args >/dev/null 2>"$OUT/e"
  rc=$?
  if [ "$rc" -ne 2 ] || ! grep -q -e "$why" "$OUT/e"; then
    bad "$args: status $rc (not 2) or no line saying '$why': $(head -2 "$OUT/e")"
  else
    echo "seek: $args: status 2, '$(grep -m1 -e "$why" "$OUT/e")'"
  fi
done <<'ROWS'
past.the.show's.end --from 400
past.the.show's.end --from 160 --digest
--part.takes --part 10
--part.takes --part 0
give.one --from 5 --part 3
must.end.after --from 10 --seconds 5
--from.takes --from -3
ROWS
[ "$fail" -eq 0 ] && echo PASS
exit $fail
