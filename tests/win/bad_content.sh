#!/bin/bash
# Damaged content on Windows, under wine.
#
# 1. Headless: for a table of damaged files (put as loose files beside
#    data.pak, where they win over the pack), vormark-capture.exe ends with
#    the same status as the Linux build's vormark-capture and prints the same
#    line naming the file.
# 2. The real vormark.exe under Xvfb: a damaged mesh shows a real Win32
#    message box captioned "Error in XML" that holds the program until it is
#    dismissed (here with Enter through xdotool), the text names the file on
#    stderr, and the status is not 0.
#
#   bash tests/win/bad_content.sh BUILD_WIN [BUILD]
# BUILD_WIN is the cross build (build-win), BUILD the Linux build (build).
set -uo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
BUILD_WIN=$(cd "${1:-build-win}" && pwd)
BUILD=$(cd "${2:-$BUILD_WIN/../build}" && pwd)
source "$HERE/../e2e/lib/xvfb.sh"
source "$HERE/lib/wine.sh"
source "$HERE/../e2e/lib/damage.sh"
PAK=$BUILD/data.pak
for f in "$BUILD_WIN/vormark.exe" "$BUILD_WIN/vormark-capture.exe" "$BUILD/vormark-capture" "$PAK"; do
  [ -f "$f" ] || fail "$f is missing"
done
OUT=$(mktemp -d)
trap 'wine_stop; stop_x; rm -rf "$OUT"' EXIT
# A real motion file beside the runs' folders, for the names that climb out.
unzip -p "$PAK" emblem.mot >"$OUT/evil.mot"

# A folder with data.pak and FILE damaged as KIND: prints its path.
damaged_folder() {  # $1 = name of the run, $2 = file, $3 = kind
  local dir="$OUT/$1"
  mkdir -p "$dir"
  if [ "$2" = data.pak ]; then
    damage "$3" "$PAK" "$dir/data.pak" || fail "cannot damage data.pak as $3"
    echo "$dir"
    return
  fi
  ln -s "$PAK" "$dir/data.pak"
  unzip -p "$PAK" "$2" >"$dir/original" || fail "$2 is not in the pack"
  damage "$3" "$dir/original" "$dir/$2" || fail "cannot damage $2 as $3"
  rm -f "$dir/original"
  echo "$dir"
}

# 1. Headless, the same as on Linux: the same status, and the same lines on
#    stderr (where the message box text goes) and stdout (the loaders'
#    progress), apart from Windows' line ends.
CASES=(
  "emblem.lwo truncated"
  "emblem.lwo bad_index"
  "intro.xml long_attribute"
  "intro.xml outside_parent"
  "intro.xml empty"
  "intro.xml deep_newscene"
  "envmap.png truncated"
  "data.pak cut_end"
  "data.pak nul_entry"
  # Names Windows would read outside the content (..\evil.mot is made
  # beside the run's folder, so that reading it would show): refused as on
  # Linux.
  "intro.xml motion_as=..%5Cevil.mot"
  "intro.xml motion_as=C:/windows/win.ini"
  "intro.xml motion_as=Z:%5Cetc%5Chostname"
  "intro.xml motion_as=C:win.ini"
  "intro.xml motion_as=%5C%5Clocalhost%5Cc$%5Cwindows%5Cwin.ini"
  "intro.xml motion_as=%5C%5C?%5CC:%5Cwindows%5Cwin.ini"
  "intro.xml motion_as=NUL.mot"
  "intro.xml motion_as=emblem.mot:stream"
  "intro.xml motion_as=...%5Cevil.mot"
)
bad=0
for c in "${CASES[@]}"; do
  read -r file kind <<<"$c"
  dir=$(damaged_folder "${file}-${kind//[^A-Za-z0-9._-]/_}" "$file" "$kind")
  (cd "$dir" && timeout -k 5 120 "$BUILD/vormark-capture" --seconds 1 --size 320x240 \
    >linux.out 2>linux.err)
  linux_rc=$?
  (cd "$dir" && timeout -k 5 180 wine "$BUILD_WIN/vormark-capture.exe" --seconds 1 --size 320x240 \
    >win.out 2>win.err)
  win_rc=$?
  tr -d '\r' <"$dir/win.out" >"$dir/win-unix.out"
  tr -d '\r' <"$dir/win.err" >"$dir/win-unix.err"
  line=$(cat "$dir/linux.err" "$dir/linux.out" | grep -F "$file" | head -1)
  case $kind in motion_as=*) line=$(grep -F ": content names are relative" "$dir/linux.err" | head -1) ;; esac
  if [ "$win_rc" != "$linux_rc" ]; then
    echo "  $file $kind: status $win_rc on Windows, $linux_rc on Linux"; bad=1
  elif ! diff "$dir/linux.err" "$dir/win-unix.err" >"$dir/err.diff"; then
    echo "  $file $kind: stderr differs:"; sed 's/^/    /' "$dir/err.diff" | head -10; bad=1
  elif ! diff "$dir/linux.out" "$dir/win-unix.out" >"$dir/out.diff"; then
    echo "  $file $kind: stdout differs:"; sed 's/^/    /' "$dir/out.diff" | head -10; bad=1
  elif [ "${kind%%=*}" = motion_as ] && [ -z "$line" ]; then
    echo "  $file $kind: the name is not refused"; bad=1
  elif [ "$win_rc" -ne 0 ] && [ -z "$line" ]; then
    echo "  $file $kind: status $win_rc without a message naming the file"; bad=1
  else
    echo "  $file $kind: status $win_rc on both, same output${line:+: $line}"
  fi
done
[ $bad -eq 0 ] || fail "damaged content ends differently on Windows than on Linux"
echo "ok: ${#CASES[@]} damaged files end as on Linux"

# 2. The message box of the real demo. The wine server of the headless runs
#    has no display: it goes first, so that the demo's starts on the new one.
wine_stop
start_x 24
dir=$(damaged_folder box emblem.lwo truncated)
(cd "$dir" && VORMARK_NO_DIALOG=1 exec wine "$BUILD_WIN/vormark.exe") >"$OUT/box.out" 2>"$OUT/box.err" &
pid=$!
box=""
for _ in $(seq 120); do
  box=$(xdotool search --name "^Error in XML$" 2>/dev/null | head -1)
  [ -n "$box" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
[ -n "$box" ] || fail "no message box: $(unix_lines "$OUT/box.err")"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the demo did not wait for the message box to be dismissed"
import -window root "$OUT/box.png"
# The box's text in dark ink on the light face: a few per cent of the pixels
# of its top-left corner (where the icon, the text and OK are; the window
# manager may have made the window larger).
read -r bx by < <(xwininfo -id "$box" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                                             END {print x, y}')
ink=$(convert "$OUT/box.png" -crop "300x70+$bx+$by" +repage -colorspace Gray -threshold 50% -negate \
  -format "%[fx:mean*100]" info:)
echo "message box: window $box, $ink % ink in its corner"
awk "BEGIN{exit !($ink > 1)}" || fail "the message box shows no text"
xdotool key --window "$box" Return 2>/dev/null
end=$((SECONDS + 60))
while [ "$SECONDS" -lt "$end" ]; do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "the demo did not end after OK"; }
wait "$pid"
rc=$?
text=$(unix_lines "$OUT/box.err" | grep -F "emblem.lwo" | head -1)
echo "after OK: status $rc, stderr: $text"
[ "$rc" -ne 0 ] || fail "status 0 after the damaged mesh"
# The same words as the Linux build's for the same damage (case 1 ran it).
expected=$(grep -hF "emblem.lwo" "$OUT/emblem.lwo-truncated/linux.err" | head -1)
[ -n "$expected" ] || fail "the Linux build gave no line naming emblem.lwo"
[ "$text" = "$expected" ] ||
  fail "the message is not the Linux build's ($expected): $(unix_lines "$OUT/box.err")"
echo "PASS: damaged content stops as on Linux; the message box names the file and holds the demo"
