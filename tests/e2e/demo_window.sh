#!/bin/bash
# The real demo in a real X server: the loading image shows (not black) and
# Escape ends the demo with status 0; a 16-bit display runs the 5-6-5 path.
set -uo pipefail
LIB="$(cd "$(dirname "$0")" && pwd)/lib/xvfb.sh"
cd "${1:-build}"
source "$LIB"
export VORMARK_NO_DIALOG=1 VORMARK_DEBUG=1
OUT=$(mktemp -d)

run_once() {  # $1 = depth; checks the loading image and Escape
  local depth=$1
  start_x "$depth"
  ./vormark >"$OUT/out-$depth.txt" 2>&1 &
  local pid=$!
  wait_window "Vormark" >/dev/null || fail "no demo window at depth $depth"
  # The loading image shows while the parts load and for its one-second
  # fade: the brightest of the shots taken until one is clearly lit or the
  # first part has started (the limit only catches a stalled demo).
  local best=0 i b end=$((SECONDS + 60))
  for i in $(seq 1000); do
    [ "$SECONDS" -lt "$end" ] || break
    grep -q '^SYNC!  0$' "$OUT/out-$depth.txt" && break
    import -window root "$OUT/shot-$depth-$i.png" 2>/dev/null || continue
    b=$(mean_brightness "$OUT/shot-$depth-$i.png")
    if awk "BEGIN{exit !($b > $best)}"; then best=$b; fi
    awk "BEGIN{exit !($best > 5.0)}" && break
  done
  echo "depth $depth: brightest frame during loading: $best %"
  awk "BEGIN{exit !($best > 2.0)}" || fail "the loading image never showed at depth $depth"
  xdotool key Escape
  wait "$pid"
  local rc=$?
  [ "$rc" -eq 0 ] || fail "exit status $rc after Escape at depth $depth"
  stop_x; XPIDS=()
}

run_once 24
grep -q "RGB888\|ARGB8888" "$OUT/out-24.txt" || fail "24-bit display did not use a 32-bit layout: $(cat "$OUT/out-24.txt")"
run_once 16
grep -q "RGB565" "$OUT/out-16.txt" || fail "16-bit display did not use the 5-6-5 converter: $(cat "$OUT/out-16.txt")"
echo "PASS: loading image shown, Escape ends with status 0 (24 and 16 bits)"
