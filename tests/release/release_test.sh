#!/bin/bash
# The releases as a viewer takes them (scripts/release.sh makes them, and is
# run first when one is missing or was made from another commit):
#   - each Linux archive unpacked into an empty folder outside the checkout:
#     what it holds, the info text filled in, the programs needing only the
#     allowed system libraries (readelf -d), the offline renderer started
#     from another folder (finding data.pak beside itself) rendering the
#     recorded frame digests (the arm64 one under qemu-aarch64); for the
#     x86-64 one also the working directory's pack and loose files still
#     first, and the demo under Xvfb through its dialog showing part 1 and
#     ending with Escape (status 0);
#   - the web zip unpacked and served by python3 -m http.server, the show
#     check of tests/web/browser_test.mjs in headless chromium;
#   - a few seconds at 1920x1080 for uploading: frame size, square pixels,
#     H.264 and AAC, black bars of the right width, and one decoded frame's
#     picture matching the captured PNG of that frame enlarged twice
#     (within the encoder's error).
#
#   bash tests/release/release_test.sh [RELEASE_DIR]     (default release/)
#
# Environment: RELEASE_TEST_SECONDS, the digest excerpt's show time (20).
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=$(cd "${1:-$ROOT/release}" 2>/dev/null && pwd || echo "${1:-$ROOT/release}")
SECS=${RELEASE_TEST_SECONDS:-20}
status=0
say() { echo "release-test: $*"; }
bad() { echo "FAIL: release: $*"; status=1; }

missing=0
for f in vormark-linux-x86_64.tar.gz vormark-linux-arm64.tar.gz vormark-win64.zip vormark-web.zip \
         vormark-src.tar.gz SHA256SUMS; do
  [ -f "$OUT/$f" ] || missing=1
done
# Archives of another commit are made again too.
head=$(git -C "$ROOT" rev-parse --short=12 HEAD)
if [ $missing -eq 0 ] && ! tar -xzOf "$OUT/vormark-linux-x86_64.tar.gz" vormark-linux-x86_64/vormark.txt |
     grep -q "commit $head"; then
  missing=1
fi
if [ $missing -eq 1 ]; then
  say "making the releases of $head first (scripts/release.sh)"
  RELEASE_DIR=$OUT bash "$ROOT/scripts/release.sh" || { echo "FAIL: release: scripts/release.sh failed"; exit 1; }
fi
(cd "$OUT" && sha256sum --quiet -c SHA256SUMS) || bad "SHA256SUMS does not match the files"

WORK=$(mktemp -d /tmp/vormark-release-test-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
ALLOWED='^(libc\.so\.6|libm\.so\.6|libpthread\.so\.0|libdl\.so\.2|librt\.so\.1|ld-linux-x86-64\.so\.2|ld-linux-aarch64\.so\.1)$'

# The recorded digests of the excerpt: every 30th frame (30 fps) up to its end.
REF=$ROOT/tests/digests/show-320x240.txt

check_linux() {
  local arch=$1 dir=$WORK/$1 name=vormark-linux-$1 runner=() readelf=readelf lib p
  [ "$arch" = arm64 ] && runner=(timeout -s KILL 900 qemu-aarch64) readelf=aarch64-linux-gnu-readelf
  [ "$arch" = x86_64 ] && runner=(timeout -s KILL 300)
  mkdir -p "$dir/unpacked" "$dir/elsewhere"
  tar -xzf "$OUT/$name.tar.gz" -C "$dir/unpacked" || { bad "$name: cannot unpack"; return; }
  local rel=$dir/unpacked/$name
  for p in vormark vormark-capture data.pak vormark.txt LICENSE.txt \
           licences/LGPL-2.1.txt licences/libxmp.txt licences/SDL2.txt; do
    [ -f "$rel/$p" ] || bad "$name: $p is missing"
  done
  grep -q 'MIT License' "$rel/LICENSE.txt" || bad "$name: LICENSE.txt is not the MIT licence"
  grep -q 'vormark-src.tar.gz' "$rel/vormark.txt" || bad "$name: vormark.txt does not say where the source is"
  grep -qE 'glibc [0-9]+\.[0-9]+' "$rel/vormark.txt" || bad "$name: vormark.txt names no glibc version"
  ! grep -q '@[a-z0-9.]*@' "$rel/vormark.txt" || bad "$name: vormark.txt has unfilled names"
  file -b "$rel/vormark" | grep -q "$([ "$arch" = arm64 ] && echo 'ARM aarch64' || echo 'x86-64')" ||
    bad "$name: vormark is not an $arch program"
  for p in vormark vormark-capture; do
    while read -r lib; do
      grep -qE "$ALLOWED" <<<"$lib" || bad "$name: $p needs $lib, not an allowed system library"
    done < <("$readelf" -d "$rel/$p" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  done
  say "$name: shared libraries: $("$readelf" -d "$rel/vormark" "$rel/vormark-capture" |
    sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u | paste -sd' ' -)"

  # From another folder: data.pak is found beside the program.
  local t=$SECONDS
  (cd "$dir/elsewhere" && "${runner[@]}" ../unpacked/$name/vormark-capture --size 320x240 --fps 30 \
     --seconds "$SECS" --digest --every 30 >"$dir/digests.txt" 2>"$dir/capture.err") ||
    { bad "$name: vormark-capture failed: $(tail -n 3 "$dir/capture.err")"; return; }
  grep '^frame ' "$dir/digests.txt" >"$dir/got.txt"
  local n
  n=$(wc -l <"$dir/got.txt")
  grep '^frame ' "$REF" | head -n "$n" >"$dir/want.txt"
  if [ "$n" -lt $((SECS * 1)) ]; then
    bad "$name: only $n frame digests"
  elif ! cmp -s "$dir/want.txt" "$dir/got.txt"; then
    bad "$name: frame digests differ from $REF: $(diff "$dir/want.txt" "$dir/got.txt" | grep '^>' | head -n 2)"
  else
    say "$name: $n frame digests (${SECS} s of the show, run from another folder) as recorded ($((SECONDS - t)) s)"
  fi
}

# The working directory still comes first: its data.pak, even a broken one
# (then only loose files are used), and its loose files over the pack beside
# the program.
check_pack_rule() {
  local rel=$WORK/x86_64/unpacked/vormark-linux-x86_64 px
  [ -x "$rel/vormark-capture" ] || return
  mkdir -p "$WORK/broken" "$WORK/loose"
  echo "not a zip" >"$WORK/broken/data.pak"
  (cd "$WORK/broken" && timeout 120 "$rel/vormark-capture" --size 320x240 --fps 30 --seconds 0 --digest \
     >"$WORK/broken.txt" 2>&1)
  grep -q "cannot be opened\|cannot be read" "$WORK/broken.txt" ||
    bad "a broken data.pak in the working directory was passed over for the one beside the program"
  convert -size 320x240 xc:'#ff0000' "PNG32:$WORK/loose/load_320.png"
  (cd "$WORK/loose" && timeout 120 "$rel/vormark-capture" --size 320x240 --fps 30 --seconds 0 \
     --frames "$WORK/loose-frames" >/dev/null 2>&1)
  px=$(convert "$WORK/loose-frames/frame-000000-part0-black.png" \
       -format '%[fx:int(255*p{160,120}.r)],%[fx:int(255*p{160,120}.g)]' info: 2>/dev/null)
  awk -v p="$px" 'BEGIN{split(p, c, ","); exit !(c[1] > 240 && c[2] < 16)}' ||
    bad "a loose load_320.png in the working directory did not win over the pack (centre $px)"
  say "vormark-linux-x86_64: the working directory's data.pak and loose files come first"
}

check_demo() {  # the x86-64 demo in a real X server, from the unpacked folder
  local rel=$WORK/x86_64/unpacked/vormark-linux-x86_64
  [ -x "$rel/vormark" ] || return
  (
    source "$ROOT/tests/e2e/lib/xvfb.sh"
    fail() { echo "FAIL: release: demo: $*"; exit 1; }
    cd "$WORK/x86_64/elsewhere"
    start_x 24 800x600
    # Through the start-up dialog, whose OpenGL calls go through SDL in a
    # release: Enter runs the demo (640x480, fullscreen).
    "$rel/vormark" >"$WORK/demo.out" 2>&1 &
    pid=$!
    dlg=$(wait_window "Talvren setup" || wait_window "Talvren setup") ||
      fail "no start-up dialog: $(tail -n 3 "$WORK/demo.out")"
    sleep 1
    import -window root "$WORK/dialog.png" 2>/dev/null
    dcol=$(convert "$WORK/dialog.png" -format '%k' info:)
    [ "$dcol" -gt 64 ] || fail "the start-up dialog shows only $dcol colours"
    eval "$(xdotool getwindowgeometry --shell "$dlg")"
    xdotool mousemove $((X + 40)) $((Y + 120)); sleep 0.2; xdotool key Return
    wait_window "Vormark  -  Talvren" >/dev/null || wait_window "Vormark  -  Talvren" >/dev/null ||
      fail "no demo window after Enter: $(tail -n 3 "$WORK/demo.out")"
    # Part 1 comes some seconds after the loading screen: wait for a frame
    # with many colours (the loading image and black frames are not it).
    # Part 1 begins with the music's first sync event (printed as SYNC!):
    # a screenshot taken after it must be lit.
    best=0
    for i in $(seq 80); do
      sleep 0.5
      grep -q "SYNC" "$WORK/demo.out" 2>/dev/null || continue
      import -window root "$WORK/demo-$i.png" 2>/dev/null || continue
      b=$(mean_brightness "$WORK/demo-$i.png")
      # Part 1 is dark (blue crystals on black): lit means above 0.5 %.
      if awk "BEGIN{exit !($b > 0.5)}"; then best=$i; break; fi
    done
    grep -q "SYNC" "$WORK/demo.out" || fail "no sync event reached the demo (part 1 never started)"
    [ "$best" -gt 0 ] || fail "the screen stayed black in part 1"
    colours=$(convert "$WORK/demo-$best.png" -format '%k' info:)
    [ "$colours" -gt 64 ] || fail "the last lit screenshot has only $colours colours"
    xdotool key Escape
    wait "$pid"
    rc=$?
    [ "$rc" -eq 0 ] || fail "exit status $rc after Escape"
    echo "release-test: vormark-linux-x86_64: the dialog showed ($dcol colours), Enter started the demo, it showed part 1 ($colours colours) and ended on Escape with status 0"
  ) || status=1
}

check_web() {
  mkdir -p "$WORK/web"
  unzip -q "$OUT/vormark-web.zip" -d "$WORK/web" || { bad "vormark-web.zip: cannot unpack"; return; }
  [ -f "$WORK/web/vormark-web/README.txt" ] || bad "vormark-web.zip has no README.txt"
  grep -q 'static web server' "$WORK/web/vormark-web/README.txt" || bad "the web README does not say it is for a static server"
  CHECKS=show bash "$ROOT/tests/web/web_test.sh" "$WORK/web/vormark-web" "$ROOT/build" || bad "the web page from vormark-web.zip"
}

# A few seconds at 1920x1080: 640x480 enlarged twice, 1280x960 at (320, 60);
# frame 180 is in part 1 (tests/digests/show-640x480.txt).
check_video() {
  local rel=$WORK/x86_64/unpacked/vormark-linux-x86_64 v=$WORK/upload.mp4 n=180
  [ -x "$rel/vormark-capture" ] || return
  (cd "$WORK/x86_64/elsewhere" && timeout 600 "$rel/vormark-capture" --size 640x480 --fps 30 --seconds 7 \
     --video "$v" --video-size 1920x1080 --frames "$WORK/frames" --every $n >/dev/null 2>"$WORK/video.err") ||
    { bad "video: vormark-capture failed: $(tail -n 3 "$WORK/video.err")"; return; }
  local probe
  probe=$(ffprobe -v error -show_entries stream=codec_type,codec_name,width,height,sample_aspect_ratio,pix_fmt \
          -of compact=p=0:nk=0 "$v")
  say "video: $(tr '\n' ' ' <<<"$probe")"
  grep -q 'codec_name=h264|codec_type=video|width=1920|height=1080|sample_aspect_ratio=1:1|pix_fmt=yuv420p' <<<"$probe" ||
    bad "video: not 1920x1080 H.264 with square pixels: $probe"
  grep -q 'codec_name=aac|codec_type=audio' <<<"$probe" || bad "video: no AAC sound: $probe"
  local png
  png=$(ls "$WORK/frames"/frame-000$n-*.png 2>/dev/null | head -n 1)
  [ -n "$png" ] || { bad "video: frame $n was not written as PNG"; return; }
  ffmpeg -v error -i "$v" -vf "select=eq(n\,$n)" -vframes 1 "$WORK/decoded.png" ||
    { bad "video: cannot decode frame $n"; return; }
  # The reference: the PNG enlarged twice with plain pixel repetition, on black.
  convert "$png" -filter point -resize 200% -background black -gravity center -extent 1920x1080 \
    "$WORK/reference.png"
  # The encoder's error here is about 0.0011 (x264 at quality 16); each
  # second column a copy of its neighbour (a wrong enlargement) gives 0.0027.
  local mae bars lit
  mae=$(compare -metric MAE "$WORK/reference.png" "$WORK/decoded.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
  # Bars: columns 0..319 and 1600..1919 black in the decoded frame; the
  # picture's first and last columns not all black.
  bars=$(convert "$WORK/decoded.png" \( +clone -crop 320x1080+0+0 \) \( -clone 0 -crop 320x1080+1600+0 \) \
         -delete 0 -append -format '%[fx:maxima.r*255] %[fx:maxima.g*255] %[fx:maxima.b*255]' info:)
  lit=$(convert "$WORK/decoded.png" -crop 1280x960+320+60 +repage -format '%[fx:mean*100]' info:)
  say "video: frame $n: mean abs difference from the PNG enlarged twice $mae (0..1), bars' brightest $bars, picture mean $lit %"
  awk -v m="$mae" 'BEGIN{exit !(m != "" && m < 0.002)}' || bad "video: frame $n differs from its PNG enlarged twice (MAE $mae)"
  awk -v b="$bars" 'BEGIN{split(b, c, " "); exit !(c[1] <= 20 && c[2] <= 20 && c[3] <= 20)}' ||
    bad "video: the bars are not black ($bars)"
  awk -v l="$lit" 'BEGIN{exit !(l > 1.0)}' || bad "video: frame $n's picture is black"
  # The same comparison against a frame shifted by one show pixel must be worse:
  # the test would see a misplaced picture.
  convert "$png" -filter point -resize 200% -background black -gravity center -extent 1920x1080 \
    -roll +2+0 "$WORK/shifted.png"
  local shifted
  shifted=$(compare -metric MAE "$WORK/shifted.png" "$WORK/decoded.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
  awk -v m="$mae" -v s="$shifted" 'BEGIN{exit !(s > m * 1.5)}' ||
    bad "video: the picture one show pixel off matches as well (MAE $shifted against $mae)"
  say "video: the same against the picture one show pixel to the right: $shifted"
}

check_linux x86_64
check_pack_rule
check_demo
check_video
check_linux arm64
check_web

if [ $status -eq 0 ]; then
  say "PASS"
else
  say "FAILED"
fi
exit $status
