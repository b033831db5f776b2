#!/bin/bash
# The real demo and the end of its music. The music is the show's clock:
# - a module that cannot be played (damaged, or empty) shows a box naming
#   demo03b.xm and the reason, and the demo ends with status 1 once it is
#   dismissed, instead of running black until Escape;
# - a module that plays out with fewer than ten part changes (here the real
#   one cut to its first two orders, which start part 1) ends the demo by
#   itself with status 0, and not before the cut song has been heard: its
#   length comes from an independent player (openmpt123), not from ours;
# - a module whose syncs skip every part, or that has none, ends with a box
#   saying the show was empty and status 3.
set -uo pipefail
BUILD=$(cd "${1:-build}" && pwd)
LIB="$(cd "$(dirname "$0")" && pwd)/lib/xvfb.sh"
source "$LIB"
PAK=$BUILD/data.pak
[ -f "$PAK" ] || fail "$PAK is missing"
command -v unzip >/dev/null || { echo "SKIP: unzip is not installed"; exit 0; }
export VORMARK_NO_DIALOG=1
export SDL_AUDIODRIVER=dummy
WORK=$(mktemp -d)
trap 'stop_x; rm -rf "$WORK"' EXIT
start_x 24

# A folder holding the pack and a loose demo03b.xm made by the given perl
# expression over the module's bytes in $d.
make_case() {
  local dir=$WORK/$1
  mkdir -p "$dir"
  ln -s "$PAK" "$dir/data.pak"
  unzip -p "$PAK" demo03b.xm >"$dir/original.xm"
  perl -e 'local $/; open(my $f, "<:raw", $ARGV[0]) or die; my $d = <$f>; '"$2"';
           open(my $o, ">:raw", $ARGV[1]) or die; print $o $d;' "$dir/original.xm" "$dir/demo03b.xm" \
    || fail "could not make the $1 module"
  rm -f "$dir/original.xm"
  echo "$dir"
}

# Runs the demo in $1; presses Return on any box; waits at most $2 seconds
# (limits that only catch a demo that does not end: loading alone can take
# several times longer on a busy machine).
run_demo() {
  local dir=$1 limit=$2 pid
  (cd "$dir" && exec "$BUILD/vormark" >out.txt 2>err.txt) &
  pid=$!
  for _ in $(seq $((limit * 2))); do
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || break
    # A message box (any window that is not the demo's) is dismissed.
    if grep -q "cannot be played\|the show was empty" "$dir/err.txt" 2>/dev/null; then xdotool key Return; fi
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    wait "$pid" 2>/dev/null
    fail "$(basename "$dir"): the demo was still running after $limit s: $(tail -3 "$dir/err.txt")"
  fi
  wait "$pid"
}

for case in damaged empty; do
  case $case in
    damaged) dir=$(make_case damaged 'substr($d, 0, 17) = "Not a module at all"') ;;
    empty) dir=$(make_case empty '$d = ""') ;;
  esac
  run_demo "$dir" 120
  rc=$?
  [ "$rc" -eq 1 ] || fail "$case module: expected status 1, got $rc: $(cat "$dir/err.txt")"
  line=$(grep "demo03b.xm cannot be played" "$dir/err.txt" | head -1)
  [ -n "$line" ] || fail "$case module: no message naming demo03b.xm: $(cat "$dir/err.txt")"
  [ "$(grep -c "demo03b.xm" "$dir/err.txt")" -eq 1 ] \
    || fail "$case module: more than one line about demo03b.xm: $(cat "$dir/err.txt")"
  grep -q "SYNC!" "$dir/out.txt" && fail "$case module: a sync event without music?"
  echo "ok: $case module: status 1: $line"
done

dir=$(make_case short 'substr($d, 64, 2) = pack("v", 2)')
command -v openmpt123 >/dev/null || fail "openmpt123 is not installed (the setup installs it)"
length=$(openmpt123 --info "$dir/demo03b.xm" 2>/dev/null | sed -n 's/^Duration\.*: *\([0-9]*\):\([0-9.]*\).*/\1 \2/p' \
  | awk '{ printf "%d", $1 * 60 + $2 }')
[ -n "$length" ] && [ "$length" -ge 5 ] || fail "short module: openmpt123 gives no usable length ($length)"
start=$(date +%s)
run_demo "$dir" 180
rc=$?
took=$(($(date +%s) - start))
[ "$rc" -eq 0 ] || fail "short module: expected status 0, got $rc: $(cat "$dir/err.txt")"
grep -qx "SYNC!  0" "$dir/out.txt" || fail "short module: part 1 never started: $(cat "$dir/out.txt")"
grep -q "the music has ended during part 1 of 9; the show ends" "$dir/err.txt" \
  || fail "short module: no end message: $(cat "$dir/err.txt")"
[ "$took" -ge "$length" ] || fail "short module: ended after $took s, before its music ($length s)"
echo "ok: short module: the demo ended by itself after $took s (the cut song lasts $length s) with status 0"
# An empty show: every part skipped by the first row's syncs, or no sync
# before the music's end (one order, 7.7 s): a box says so, status 3.
source "$(cd "$(dirname "$0")" && pwd)/lib/test_xm.sh"
for kind in skip_all no_sync; do
  dir=$WORK/empty-$kind
  mkdir -p "$dir" && ln -s "$PAK" "$dir/data.pak"
  write_test_xm "$kind" 1 "$dir/demo03b.xm" || fail "cannot write the $kind module"
  run_demo "$dir" 60
  rc=$?
  [ "$rc" -eq 3 ] || fail "$kind module: expected status 3, got $rc: $(cat "$dir/err.txt")"
  line=$(grep "^Vormark: the show was empty: " "$dir/err.txt")
  [ -n "$line" ] || fail "$kind module: no line saying the show was empty: $(cat "$dir/err.txt")"
  echo "ok: $kind module: status 3: $line"
done
if grep -qi "sanitizer\|segmentation\|abort" "$WORK"/*/err.txt; then fail "$(cat "$WORK"/*/err.txt)"; fi
echo "PASS: without playable music the demo stops with a box; when the music ends, the show ends"
