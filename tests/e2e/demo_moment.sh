#!/bin/bash
# The real demo in a window, started at a moment and driven by the
# development keys:
#   1. --part 6 starts the show at part 6 (its line on stdout, the wobble
#      showing); without --dev, PageDown and Space change nothing: no seek,
#      no pause, the picture goes on moving; a start past the end and wrong
#      command lines end with status 2 and a line;
#   2. with --dev, PageDown moves on to part 7; Space pauses (two
#      screenshots a second apart are identical) and '.' steps one frame;
#   3. with --dev, F5 reloads the content and comes back to the same moment
#      (twice: identical pictures); a changed loose scene description
#      (scene05.xml, the wobble's, without its ring) shows at once in part
#      6 after F5; a broken one gives its message and the program ends with
#      255, as at start-up (the records were rebuilt in place).
set -uo pipefail
BUILD=$(cd "${1:-build}" && pwd)
LIB="$(cd "$(dirname "$0")" && pwd)/lib/xvfb.sh"
source "$LIB"
command -v unzip >/dev/null || { echo "SKIP: unzip is not installed"; exit 0; }
WORK=$(mktemp -d)
trap 'stop_x; rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$WORK"
ln -s "$BUILD/data.pak" data.pak
export VORMARK_NO_DIALOG=1
unset VORMARK_DEV
start_x 24 1024x768

# Starts the demo with its arguments, waits for its window and for the seek
# to the start; the output goes to $1.out.
PID=
start_demo() {
  local name=$1
  shift
  "$BUILD/vormark" "$@" >"$name.out" 2>"$name.err" &
  PID=$!
  wait_window "Vormark" >/dev/null || fail "$name: no demo window"
  wait_until 120 grep -q '^Seek: ' "$name.out" || fail "$name: no seek to the start: $(cat "$name.out" "$name.err")"
}
shot() { sleep 0.3; import -window root "$1.png"; }
reloads() { [ "$(grep -c '^Reload: ' reload.out)" -eq "$1" ]; }
same() { [ "$(compare -metric AE "$1.png" "$2.png" null: 2>&1)" = 0 ]; }
end_demo() {
  xdotool key Escape
  wait "$PID"
  local rc=$?
  [ "$rc" -eq 0 ] || fail "$1: status $rc after Escape"
}

# 1. --part 6 without --dev.
start_demo plain --part 6
grep -q '^Seek: [0-9.]* s, part 6 wobble' plain.out || fail "--part 6 did not start at part 6: $(grep '^Seek' plain.out)"
shot plain-a
b=$(mean_brightness plain-a.png)
awk "BEGIN{exit !($b > 2)}" || fail "--part 6 shows a black picture ($b %)"
xdotool key Next space
sleep 1
shot plain-b
sleep 1
shot plain-c
same plain-b plain-c && fail "without --dev Space paused the show"
[ "$(grep -c '^Seek: ' plain.out)" -eq 1 ] || fail "without --dev PageDown moved: $(grep '^Seek' plain.out)"
grep -q '^Paused' plain.out && fail "without --dev Space paused"
end_demo plain
echo "--part 6: the show starts at part 6 ($b %); without --dev PageDown and Space change nothing"

# A start past the end, and wrong command lines: status 2 and a line.
"$BUILD/vormark" --from 400 >late.out 2>late.err &
PID=$!
wait_window "Vormark" >/dev/null || fail "--from 400: no demo window"
wait "$PID"
rc=$?
[ "$rc" -eq 2 ] && grep -q 'the show ends before 400.000 s' late.err ||
  fail "--from 400 ended with $rc: $(cat late.err)"
for args in "--part 12" "--from 1x" "--from 5 --part 3" "--fast"; do
  # shellcheck disable=SC2086
  "$BUILD/vormark" $args >bad.out 2>bad.err
  rc=$?
  [ "$rc" -eq 2 ] && grep -q 'usage: vormark' bad.err || fail "vormark $args ended with $rc: $(cat bad.err)"
done
echo "--from 400: status 2, '$(grep -m1 'the show ends' late.err)'; wrong command lines: status 2 with the usage"

# 2. --dev: PageDown, Space, '.'.
start_demo keys --dev --part 6
xdotool key Next
wait_until 30 grep -q '^Seek: [0-9.]* s, part 7 textscene' keys.out || fail "PageDown did not move on to part 7: $(grep '^Seek' keys.out)"
xdotool key space
wait_until 10 grep -q '^Paused' keys.out || fail "Space did not pause"
shot keys-a
sleep 1
shot keys-b
same keys-a keys-b || fail "paused, the picture still changes"
xdotool key period
shot keys-c
same keys-b keys-c && fail "'.' did not step a frame"
end_demo keys
echo "--dev: PageDown moved on to part 7, Space paused (identical a second apart), '.' stepped a frame"

# 3. --dev: F5 with the content as it is, changed, broken.
start_demo reload --dev --part 6
sleep 1
xdotool key space
wait_until 10 grep -q '^Paused' reload.out || fail "Space did not pause"
xdotool key F5
wait_until 60 grep -q '^Reload: ' reload.out || fail "F5 did not reload: $(tail -3 reload.out reload.err)"
shot reload-a
xdotool key F5
wait_until 60 reloads 2 || fail "the second F5 did not reload"
shot reload-b
same reload-a reload-b || fail "F5 did not come back to the same moment"
unzip -p data.pak scene05.xml | grep -v 'name="icering"' >scene05.xml
grep -q '<object name="blob"' scene05.xml || fail "scene05.xml from the pack has no blob"
xdotool key F5
wait_until 60 reloads 3 || fail "F5 with the changed scene did not reload"
shot reload-c
same reload-b reload-c && fail "the changed scene description does not show after F5"
tail -1 reload.out | grep -q 'part 6 wobble' || fail "after F5 the show is not at part 6: $(tail -1 reload.out)"
echo '<demo><scene><object name="blob"' >scene05.xml
xdotool key F5
for _ in $(seq 40); do
  sleep 0.5
  kill -0 "$PID" 2>/dev/null || break
  xdotool key Return  # the box's OK, should one show
done
kill -0 "$PID" 2>/dev/null && fail "the broken scene description did not end the demo"
wait "$PID"
rc=$?
[ "$rc" -eq 255 ] || fail "a broken description after F5 ended with $rc, not 255"
grep -q 'Error in XML: scene05.xml' reload.err || fail "no message naming scene05.xml: $(cat reload.err)"
echo "--dev F5: the same moment again, the changed scene shows in part 6, a broken one ends with 255 and its message"
echo PASS
