#!/bin/bash
# The real demo with its real soundtrack: the first sync event (part 1
# starts, at most 4 s into the module, at the time vormark-inspect reads from
# the module) reaches a pipe while the demo is still running, not before its
# moment, and Escape still ends the demo with status 0. Without a sound
# device here the demo plays the module silently.
set -uo pipefail
LIB="$(cd "$(dirname "$0")" && pwd)/lib/xvfb.sh"
cd "${1:-build}"
source "$LIB"
export VORMARK_NO_DIALOG=1
OUT=$(mktemp -d)
unzip -p data.pak demo03b.xm > "$OUT/demo03b.xm" || fail "no demo03b.xm in data.pak"
first=$(./vormark-inspect "$OUT/demo03b.xm" | awk '$1 == "sync" && $3 == 0 { print $2; exit }')
[ -n "$first" ] || fail "vormark-inspect found no part change in the module"
awk "BEGIN{exit !($first > 0 && $first <= 4.0)}" || fail "part 1 starts $first s into the music, not within 4 s"
FIFO="$OUT/pipe"
mkfifo "$FIFO"

start_x 24
start=$(date +%s.%N)
./vormark >"$FIFO" 2>"$OUT/err.txt" &
pid=$!
# Read the pipe line by line as the demo writes it, on one descriptor that
# stays open to the end so the demo never writes into a closed pipe.
exec 3<"$FIFO"
touch "$OUT/out.txt"
while IFS= read -r -t 60 -u 3 line; do
  echo "$line" >>"$OUT/out.txt"
  if [ "$line" = "SYNC!  0" ]; then break; fi
done
[ -s "$OUT/out.txt" ] || fail "the demo printed nothing: $(cat "$OUT/err.txt")"
grep -qx "SYNC!  0" "$OUT/out.txt" || fail "no value-0 sync within 60 s: $(cat "$OUT/out.txt")"
kill -0 "$pid" 2>/dev/null || fail "the demo ended before the first part"
now=$(date +%s.%N)
elapsed=$(awk "BEGIN{print $now - $start}")
echo "first part started ${elapsed} s after launch (loading, a 1 s fade, then $first s of music)"
awk "BEGIN{exit !($elapsed >= 1.0 + $first - 0.08)}" || fail "the first part started too early: $elapsed s"
# Keep draining the pipe so the demo never blocks on it, then press Escape.
cat <&3 >/dev/null &
wait_window "Vormark" >/dev/null || fail "no demo window"
xdotool key Escape
wait "$pid"
rc=$?
[ "$rc" -eq 0 ] || fail "exit status $rc after Escape"
echo "PASS: the first sync arrived through a pipe at its moment; Escape ends with 0"
