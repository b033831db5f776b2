#!/bin/bash
# With no data at all the demo still opens, shows a black loading screen and
# then stops at the first scene it cannot load, with a box and a message
# naming the file and a non-zero status: never a crash.
set -uo pipefail
BUILD=$(cd "${1:-build}" && pwd)
LIB="$(cd "$(dirname "$0")" && pwd)/lib/xvfb.sh"
source "$LIB"
EMPTY=$(mktemp -d)
cd "$EMPTY"
export VORMARK_NO_DIALOG=1
start_x 24
"$BUILD/vormark" >out.txt 2>err.txt &
pid=$!
wait_window "Vormark" >/dev/null || fail "no demo window without data"
import -window root shot.png
b=$(mean_brightness shot.png)
echo "brightness of the loading screen without data: $b %"
awk "BEGIN{exit !($b < 0.5)}" || fail "expected a black loading screen without data"
# The message goes to stderr as the box opens; OK (Return) dismisses it.
for _ in $(seq 100); do grep -q "Could not open" err.txt && break; sleep 0.1; done
grep -q "Could not open" err.txt || fail "no message for the missing scene: $(cat out.txt err.txt)"
for _ in $(seq 20); do
  sleep 0.5
  kill -0 "$pid" 2>/dev/null || break
  import -window root box.png
  xdotool key Return
done
kill -0 "$pid" 2>/dev/null && fail "the demo did not end after the message box"
wait "$pid"; rc=$?
echo "exit status $rc"
# A content error ends with 255; 129..192 would be a signal.
[ "$rc" -ne 0 ] && { [ "$rc" -lt 128 ] || [ "$rc" -eq 255 ]; } || fail "expected a non-zero status (not a signal), got $rc"
grep -q "Error in XML: intro.xml Could not open" err.txt || fail "no message naming intro.xml: $(cat err.txt)"
if grep -qi "sanitizer\|segmentation\|abort" out.txt err.txt; then fail "$(cat out.txt err.txt)"; fi
echo "PASS: no data, black loading screen, a clear content error naming intro.xml, status $rc"
