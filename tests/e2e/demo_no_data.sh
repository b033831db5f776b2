#!/bin/bash
# With no data at all the demo still starts, fades a black loading screen,
# shows black frames and ends cleanly on Escape.
set -uo pipefail
BUILD=$(cd "${1:-build}" && pwd)
LIB="$(cd "$(dirname "$0")" && pwd)/lib/xvfb.sh"
source "$LIB"
EMPTY=$(mktemp -d)
cd "$EMPTY"
export VORMARK_NO_DIALOG=1
start_x 24
"$BUILD/vormark" >out.txt 2>&1 &
pid=$!
wait_window "Vormark" >/dev/null || fail "no demo window without data"
sleep 1.5
import -window root shot.png
b=$(mean_brightness shot.png)
echo "brightness without data: $b %"
awk "BEGIN{exit !($b < 0.5)}" || fail "expected a black screen without data"
kill -0 "$pid" 2>/dev/null || fail "the demo ended by itself without data: $(cat out.txt)"
xdotool key Escape
wait "$pid"; rc=$?
[ "$rc" -eq 0 ] || fail "exit status $rc after Escape without data: $(cat out.txt)"
if grep -qi "sanitizer\|segmentation\|abort" out.txt; then fail "$(cat out.txt)"; fi
echo "PASS: no data, black screen, Escape ends with status 0"
