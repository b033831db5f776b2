#!/bin/bash
# The real vormark.exe as a Windows user meets it, under wine in Xvfb with the
# small window manager: the start-up dialog opens with its pictures; Enter
# runs the show at 640x480; the loading image shows (not black); a few
# seconds into part 1 the screen holds a picture; Escape ends the demo with
# status 0.
#
# Wine is given no sound driver, as on a machine without a sound device: the
# demo says so and plays the music silently, and the music's syncs still
# drive the parts (part 1 starts on the first one).
#
#   bash tests/win/demo_window.sh BUILD_WIN
# Screenshots are kept in WIN_SHOTS (a folder) when it is set.
set -uo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
BUILD_WIN=$(cd "${1:-build-win}" && pwd)
source "$HERE/../e2e/lib/xvfb.sh"
source "$HERE/lib/wine.sh"
for f in vormark.exe data.pak; do [ -f "$BUILD_WIN/$f" ] || fail "$BUILD_WIN/$f is missing"; done
OUT=$(mktemp -d)
SHOTS=${WIN_SHOTS:-$OUT}
mkdir -p "$SHOTS"
trap 'wine_stop; stop_x; rm -rf "$OUT"' EXIT
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winealsa.drv,winepulse.drv="
export VORMARK_DEBUG=1
unset VORMARK_NO_DIALOG

# A window whose name matches $1 exactly, within $2 seconds: prints its id.
wait_named() {
  local id
  for _ in $(seq $(($2 * 4))); do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -1)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    kill -0 "$PID" 2>/dev/null || return 1
    sleep 0.25
  done
  return 1
}
# A screenshot of the whole screen, as an X window dump: much quicker than
# import on a busy machine; ImageMagick reads it as it is.
shot() { xwd -root -silent >"$1" 2>/dev/null && [ -s "$1" ]; }
origin() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'; }
colours() { convert "$1" -format "%k" info:; }
parts_started() { tr -d '\r' <"$OUT/out.txt" | grep -cx "SYNC!  0"; }
log() { tr -d '\r' <"$OUT/out.txt" "$OUT/err.txt" 2>/dev/null | tail -n 15; }

# A 640x480 desktop: the fullscreen show needs no scaling, which under wine
# goes through Direct3D on a software OpenGL and would take the CPU that the
# screenshots need to land inside part 1.
start_x 24 640x480
(cd "$BUILD_WIN" && exec wine ./vormark.exe) >"$OUT/out.txt" 2>"$OUT/err.txt" &
PID=$!

# 1. The dialog, 363x237 at its window's corner (the window manager may
#    have made the window itself larger).
DIALOG=$(wait_named "Talvren setup" 90) || fail "no dialog window: $(log)"
sleep 1.5
import -window root "$SHOTS/dialog.png"
read -r dx dy < <(origin "$DIALOG")
n=$(convert "$SHOTS/dialog.png" -crop "363x237+$dx+$dy" +repage -format "%k" info:)
echo "dialog: $n colours"
[ "$n" -gt 200 ] || fail "the dialog looks empty ($n colours)"

# 2. Enter runs the show with the defaults.
xdotool mousemove $((dx + 40)) $((dy + 120)); sleep 0.2
xdotool key Return
DEMO=$(wait_named "Vormark  -  Talvren " 120) || fail "no demo window after Enter: $(log)"
echo "demo window up"

# 3. The loading image (it shows while the parts load, then fades for one
#    second): the brightest of the shots until the first part starts.
best=0
for i in $(seq 30); do
  [ "$(parts_started)" -eq 0 ] || break
  shot "$OUT/load.xwd" || continue
  b=$(mean_brightness "$OUT/load.xwd")
  if awk "BEGIN{exit !($b > $best)}"; then best=$b; convert "$OUT/load.xwd" "$SHOTS/loading.png"; fi
  awk "BEGIN{exit !($best > 5)}" && break
done
echo "loading: brightest shot $best %"
awk "BEGIN{exit !($best > 2)}" || fail "the loading image never showed: $(log)"

# 4. Part 1 starts on the music's first sync and lasts 11.5 s; from its
#    second second on the emblem flashes on every other beat and fades to
#    black in about a second (3 to 9 % brightness at the flash, thousands of
#    colours): the best of a few shots, each kept only if part 2 has not
#    begun by the time it was taken.
#    The start is waited for with a limit that only catches a stalled demo.
end=$((SECONDS + 300))
while [ "$SECONDS" -lt "$end" ]; do
  [ "$(parts_started)" -ge 1 ] && break
  kill -0 "$PID" 2>/dev/null || fail "the demo ended before part 1: $(log)"
  sleep 0.25
done
[ "$(parts_started)" -ge 1 ] || fail "part 1 never started: $(log)"
sleep 1.5
taken=0
for i in $(seq 12); do
  shot "$OUT/part1-$i.xwd" || continue
  [ "$(parts_started)" -eq 1 ] || { rm -f "$OUT/part1-$i.xwd"; break; }
  taken=$i
  sleep 0.25
done
best=0; best_colours=0; shots=""
for i in $(seq "$taken"); do
  [ -f "$OUT/part1-$i.xwd" ] || continue
  b=$(mean_brightness "$OUT/part1-$i.xwd")
  shots="$shots $b"
  if awk "BEGIN{exit !($b > $best)}"; then
    best=$b; best_colours=$(colours "$OUT/part1-$i.xwd"); convert "$OUT/part1-$i.xwd" "$SHOTS/part1.png"
  fi
done
echo "part 1: shots at$shots %"
echo "part 1: brightest shot $best %, $best_colours colours"
awk "BEGIN{exit !($best > 1)}" && [ "$best_colours" -gt 1000 ] ||
  fail "no picture in part 1 (brightness $best %, $best_colours colours)"

# 5. The silent music drove the part, and the dialog's choice was taken.
tr -d '\r' <"$OUT/out.txt" | grep -q "^Music: no usable sound device" ||
  fail "the demo did not report the missing sound device: $(log)"
tr -d '\r' <"$OUT/err.txt" | grep -q "dialog: Run Demo 640x480, sound on, fullscreen" ||
  fail "Enter did not run the defaults: $(log)"
echo "sound: no device, the music plays silently and started part 1"

# 6. Escape ends the demo with status 0.
xdotool key Escape 2>/dev/null
end=$((SECONDS + 60))
while [ "$SECONDS" -lt "$end" ]; do kill -0 "$PID" 2>/dev/null || break; sleep 0.25; done
if kill -0 "$PID" 2>/dev/null; then kill "$PID"; fail "Escape did not end the demo"; fi
wait "$PID"
rc=$?
[ "$rc" -eq 0 ] || fail "status $rc after Escape: $(log)"
echo "PASS: dialog, Enter, loading image, part 1 picture, silent music, Escape with status 0"
