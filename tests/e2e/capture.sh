#!/bin/bash
# The offline renderer: the loading fade over one second of virtual time,
# bit-identical frames and audio on every run, and the whole show to its end.
set -uo pipefail
BUILD=$(cd "${1:-build}" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
cd "$BUILD"
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mean() { convert "$1" -colorspace Gray -format "%[fx:mean*255]" info:; }

# 1. The loading fade: frame 0 is the loading image; then one second of fade
#    frames at 60 fps, each darker than the one before; then black.
./vormark-capture --size 320x240 --fps 60 --seconds 0.2 --frames "$OUT/fade" >/dev/null 2>"$OUT/fade.err" \
  || fail "capture failed: $(cat "$OUT/fade.err")"
first=$(mean "$OUT/fade/frame-000000-part0-black.png")
awk "BEGIN{exit !($first > 5)}" || fail "frame 0 is not the loading image (mean $first)"
prev=$first; fade=0
for f in $(ls "$OUT/fade" | sort | sed -n '2,70p'); do
  m=$(mean "$OUT/fade/$f")
  if awk "BEGIN{exit !($m < 0.01)}"; then break; fi
  awk "BEGIN{exit !($m < $prev)}" || fail "$f is not darker than the frame before ($m >= $prev)"
  prev=$m; fade=$((fade + 1))
done
# t accumulates 1/60 per frame; the frame that carries it to 1.0 is the last.
[ "$fade" -ge 59 ] && [ "$fade" -le 61 ] || fail "the fade took $fade frames, not one second at 60 fps"
echo "fade: loading image mean $first, $fade fade frames, then black"

# 2. Determinism: two runs give the same frames and the same audio (into
#    part 2, past the first part changes and beat triggers).
for run in a b; do
  ./vormark-capture --size 320x240 --fps 30 --seconds 21 --frames "$OUT/$run" --every 13 \
    --wav "$OUT/$run.wav" >"$OUT/$run.log" 2>/dev/null || fail "capture run $run failed"
  (cd "$OUT/$run" && sha256sum -- * > "../$run.sums")
done
cmp -s "$OUT/a.sums" "$OUT/b.sums" || fail "frames differ between two runs"
cmp -s "$OUT/a.wav" "$OUT/b.wav" || fail "audio differs between two runs"
cmp -s "$OUT/a.log" "$OUT/b.log" || fail "standard output differs between two runs"
echo "determinism: $(wc -l < "$OUT/a.sums") frames and $(stat -c %s "$OUT/a.wav") bytes of audio identical"

# 3. The whole show to its end: ten part changes, status 0, and as many
#    frames as the music says (the tenth value-0 sync ends it). The tenth
#    change comes within a second of the module's end, as the music's last
#    sound dies away: the capture's sound ends quietly, not mid-note.
./vormark-capture --size 320x240 --fps 30 --stats --wav "$OUT/show.wav" >"$OUT/show.log" 2>"$OUT/show.err"
rc=$?
[ "$rc" -eq 0 ] || fail "the whole show ended with status $rc: $(tail -5 "$OUT/show.err")"
n0=$(grep -c '^SYNC!  0$' "$OUT/show.log")
[ "$n0" -eq 10 ] || fail "expected ten 'SYNC!  0' lines, got $n0"
unzip -p data.pak demo03b.xm > "$OUT/demo03b.xm" && ./vormark-inspect "$OUT/demo03b.xm" > "$OUT/inspect.txt" \
  || fail "vormark-inspect failed on the module"
t10=$(awk '$1=="sync" && $3==0 {n++; if (n==10) print $2}' "$OUT/inspect.txt")
[ -n "$t10" ] || fail "vormark-inspect found no tenth part change"
duration=$(awk '$1=="duration" {print $2}' "$OUT/inspect.txt")
awk "BEGIN{exit !($duration - $t10 >= 0 && $duration - $t10 <= 1.0)}" \
  || fail "the show ends at $t10 s, more than a second before the module's end at $duration s"
heard=$(soxi -D "$OUT/show.wav")
awk "BEGIN{d = $heard - $t10; exit !(d > -0.05 && d < 0.05)}" || fail "the capture's sound lasts $heard s, the show $t10 s"
tail=$(sox "$OUT/show.wav" -n trim -0.5 stats 2>&1 | awk '/^RMS lev dB/ {print $4}')
last=$(sox "$OUT/show.wav" -n trim -6 -4 stats 2>&1 | awk '/^Pk lev dB/ {print $4}')
awk "BEGIN{exit !($tail < -45)}" || fail "the show's last half second is still loud (RMS $tail dB): it cuts the music short"
awk "BEGIN{exit !($last > -20)}" || fail "nothing sounds near the show's end (peak $last dB between 6 and 4 s before it)"
frames=$(awk '$1=="part" {for (i = 2; i < NF; i++) if ($i == "frames") s += $(i + 1)} END {print s}' "$OUT/show.log")
expect=$(awk "BEGIN{printf \"%d\", $t10 * 30}")
diff=$((frames - expect)); diff=${diff#-}
[ "$diff" -le 1 ] || fail "drew $frames frames after the music started, expected $expect (tenth change at $t10 s)"
echo "whole show: ten part changes, $frames frames for $t10 s of music; module ends at $duration s;"
echo "  its sound: last half second at RMS $tail dB, the last hit peaks at $last dB"

# 4. Frames and a video into a folder that does not exist yet, whose name has
#    a space and a quote (the shell's quoting of ffmpeg's command lines): the
#    MP4 holds the frames and the soundtrack, and no temporary file is left.
if command -v ffprobe >/dev/null; then
  odd="$OUT/a b/it's"
  before=$(ls /tmp | grep -c '^vormark-video' || true)
  ./vormark-capture --size 320x240 --fps 30 --seconds 2 --frames "$odd/frames" --every 30 \
    --video "$odd/show.mp4" >/dev/null 2>"$OUT/video.err" || fail "capture to $odd failed: $(tail -3 "$OUT/video.err")"
  [ "$(ls "$odd/frames" | wc -l)" -ge 4 ] || fail "no frames in $odd/frames"
  streams=$(ffprobe -v error -show_entries stream=codec_type,duration -of csv=p=0 "$odd/show.mp4" | sort)
  grep -q '^video,3\.' <<<"$streams" && grep -q '^audio,3\.' <<<"$streams" ||
    fail "the video lacks its frames or its sound (3 s: 1 s of loading, 2 s of show): $streams"
  after=$(ls /tmp | grep -c '^vormark-video' || true)
  [ "$after" -eq "$before" ] || fail "temporary video files left in /tmp"
  echo "video: $(tr '\n' ' ' <<<"$streams")in a folder named with a space and a quote"
fi
# 5. The command line: a value that is not exactly a number of the option's
#    kind is refused with status 2 and a line naming the option; an output
#    file that cannot be written is refused with status 1 before any frame
#    is drawn (the frames folder stays empty).
while IFS='|' read -r args option; do
  # shellcheck disable=SC2086
  ./vormark-capture $args --seconds 0.1 >/dev/null 2>"$OUT/args.err"
  rc=$?
  [ "$rc" -eq 2 ] || fail "'$args' gave status $rc, not 2: $(head -2 "$OUT/args.err")"
  grep -q -- "^vormark-capture: $option" "$OUT/args.err" || fail "'$args' gave no line on $option: $(head -2 "$OUT/args.err")"
done <<'TABLE'
--fps 30abc|--fps
--fps 2e1|--fps
--fps 4294967326|--fps
--fps 0|--fps
--fps -5|--fps
--size 320x240junk|--size
--size 320x240x1|--size
--size x240|--size
--every 99999999999|--every
--every 0|--every
--every 1.5|--every
--seconds 0x10|--seconds
--seconds inf|--seconds
--seconds nan|--seconds
--seconds 1e1|--seconds
--seconds -1|--seconds
--seconds 1.2.3|--seconds
--seconds 99999999999999|--seconds
TABLE
for args in "--wav $OUT/missing/x.wav" "--video $OUT/missing/x.mp4" "--wav $OUT" "--video $OUT"; do
  rm -rf "$OUT/none"
  ./vormark-capture $args --size 320x240 --seconds 2 --frames "$OUT/none" >/dev/null 2>"$OUT/out.err"
  rc=$?
  file=${args#* }
  [ "$rc" -eq 1 ] || fail "'$args' gave status $rc, not 1: $(head -2 "$OUT/out.err")"
  grep -q -- "^vormark-capture: cannot write $file: " "$OUT/out.err" || fail "'$args' gave no line naming $file: $(head -2 "$OUT/out.err")"
  [ -z "$(ls "$OUT/none" 2>/dev/null)" ] || fail "'$args' drew frames before refusing the file"
done
[ -e "$OUT/x.wav" ] && fail "the check left a file behind"
echo "command line: 18 wrong values refused with status 2, 4 unwritable outputs with status 1 before the first frame"
# 6. An empty show: a module whose first row holds a value-0 sync on all 32
#    channels (every part skipped at once), and one without any sync (the
#    music plays out on the black screen before part 1). Both end with
#    status 3 and the line that says why, after the whole music.
source "$HERE/lib/test_xm.sh"
for kind in skip_all no_sync; do
  dir="$OUT/empty-$kind"
  mkdir -p "$dir" && ln -s "$BUILD/data.pak" "$dir/data.pak"
  write_test_xm "$kind" 1 "$dir/demo03b.xm" || fail "cannot write the $kind module"
  (cd "$dir" && "$BUILD/vormark-capture" --size 320x240 --fps 10 >out.txt 2>err.txt)
  rc=$?
  case $kind in
    skip_all) why="the music's part changes skip all nine parts" ;;
    no_sync) why="the music ended before its first part change" ;;
  esac
  [ "$rc" -eq 3 ] || fail "$kind module: status $rc, not 3: $(tail -3 "$dir/err.txt")"
  grep -qx "Vormark: the show was empty: $why" "$dir/err.txt" || fail "$kind module: no line saying why: $(tail -3 "$dir/err.txt")"
  echo "empty show: $kind module: status 3: $why"
done

# 7. A module cut 100 bytes short (inside its samples): the inspector, like
#    the demo and the capture (tests/e2e/bad_content.sh), names it and says
#    how much is missing, and goes on.
unzip -p data.pak demo03b.xm | head -c -100 >"$OUT/cut.xm"
./vormark-inspect "$OUT/cut.xm" >"$OUT/cut.txt" 2>"$OUT/cut.err" || fail "the inspector refused the cut module"
grep -q '^  duration ' "$OUT/cut.txt" || fail "the inspector gave no summary of the cut module"
grep -qx "Vormark: cut.xm is cut short: 100 bytes are missing (the file has [0-9]*); it plays without them" "$OUT/cut.err" \
  || fail "the inspector did not say the module is cut short: $(cat "$OUT/cut.err")"
echo "cut module: $(cat "$OUT/cut.err")"
echo "PASS"
