#!/bin/bash
# The start-up dialog of the real demo under Xvfb: it shows centred with the
# dialog grey; Enter runs the demo at 640x480 with sound and Escape then ends
# it with status 0; Exit ends with status 0 before any display opens; 320x240
# chosen with the keyboard or the mouse starts the demo at that size; View
# Info and OK show and hide the information box, twice, without ending it;
# without any data the dialog still shows its painted pictures.
set -uo pipefail
LIB="$(cd "$(dirname "$0")" && pwd)/lib/xvfb.sh"
cd "${1:-build}"
source "$LIB"
unset VORMARK_NO_DIALOG
export VORMARK_DEBUG=1
OUT=$(mktemp -d)
trap 'stop_x; rm -rf "$OUT"' EXIT
PID=

# Control centres in the dialog (363x237) and the information box (297x301),
# in pixels from each window's top-left corner.
RUN_DEMO="314 222"; EXIT="232 222"; VIEW_INFO="149 222"
LIST="265 164"; LIST_ITEM0="265 81"; WINDOWED="201 194"
INFO_OK="149 276"

start_x 24
# Xvfb's own geometry: the dialog must sit in the middle of it.
read -r DESK_W DESK_H < <(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}')

start_demo() {  # $1 = name of this run
  ./vormark >"$OUT/$1.txt" 2>&1 &
  PID=$!
  DIALOG=$(wait_long "Talvren setup") || fail "$1: no dialog window: $(cat "$OUT/$1.txt")"
  wait_mapped "$DIALOG" || fail "$1: the dialog never showed"
  read -r DX DY DW DH < <(geometry "$DIALOG")
  sleep 0.3
}

# wait_window's limit already leaves room for a busy machine.
wait_long() { wait_window "$1"; }

geometry() {  # prints x y width height of window $1
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                           /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}

mapped() { xwininfo -id "$1" 2>/dev/null | grep -q "IsViewable"; }
unmapped() { ! mapped "$1"; }
wait_mapped() { wait_until 60 mapped "$1"; }
wait_unmapped() { wait_until 60 unmapped "$1"; }

click() {  # $1 $2 = position inside the window at ($3, $4)
  xdotool mousemove $(($3 + $1)) $(($4 + $2)); sleep 0.15
  xdotool click 1; sleep 0.25
}
click_dialog() { click $1 $2 "$DX" "$DY"; }

key() { xdotool mousemove $((DX + 40)) $((DY + 120)); sleep 0.1; xdotool key "$1"; sleep 0.25; }

# Waits for the demo to end (a limit of 60 s only catches one that does
# not); its status goes to rc (124 when it had to be killed).
ended() { ! kill -0 "$PID" 2>/dev/null; }
wait_end() {
  wait_until 60 ended
  if kill -0 "$PID" 2>/dev/null; then kill "$PID"; wait "$PID"; rc=124; return; fi
  wait "$PID"; rc=$?
}

pixel() {  # $1 = picture, $2 $3 = position: prints "r,g,b"
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# The display opened at $2 (WxH) for run $1 and the dialog is gone; the demo
# window's id goes to DEMO.
demo_size_ok() {
  DEMO=$(wait_long "Vormark  -  Talvren") || fail "$1: no demo window: $(cat "$OUT/$1.txt")"
  wait_until 60 grep -q "^display: " "$OUT/$1.txt"
  grep -q "^display: $2," "$OUT/$1.txt" || fail "$1: display not opened at $2: $(cat "$OUT/$1.txt")"
  xdotool search --name "Talvren setup" >/dev/null 2>&1 && fail "$1: the dialog is still there with the demo"
  return 0
}

# 1. Defaults: the dialog is centred and grey; Enter runs 640x480 with sound.
start_demo enter
[ "$DW" = 363 ] && [ "$DH" = 237 ] || fail "dialog is ${DW}x${DH}, expected 363x237"
[ "$DX" = $((DESK_W / 2 - DW / 2)) ] && [ "$DY" = $((DESK_H / 2 - DH / 2)) ] ||
  fail "dialog at $DX,$DY is not centred on ${DESK_W}x${DESK_H}"
import -window root "$OUT/dialog.png"
colours=$(convert "$OUT/dialog.png" -crop "${DW}x${DH}+$DX+$DY" -unique-colors -format "%w" info:)
echo "dialog screenshot: $colours colours in the dialog"
[ "$colours" -gt 200 ] || fail "the dialog looks empty ($colours colours)"
bg=$(pixel "$OUT/dialog.png" $((DX + 8)) $((DY + 120)))
[ "$bg" = "212,208,200" ] || fail "dialog background is $bg, expected 212,208,200"
# Text shows as dark ink on the grey: the advisory, the label, the buttons.
ink() {  # $1 = picture, $2 = WxH+X+Y inside the dialog: per cent of dark pixels
  local geo=$2 w=${2%%x*} rest=${2#*x} h x y
  h=${rest%%+*}; rest=${rest#*+}; x=${rest%%+*}; y=${rest#*+}
  convert "$1" -crop "${w}x${h}+$((DX + x))+$((DY + y))" +repage -colorspace Gray \
    -threshold 35% -negate -format "%[fx:mean*100]" info:
}
for area in "230x60+114+70:the advisory" "60x14+112+157:Resolution" "60x14+120+216:View Info" \
            "60x14+282+216:Run Demo" "40x14+300+187:Sound"; do
  v=$(ink "$OUT/dialog.png" "${area%%:*}")
  awk "BEGIN{exit !($v > 3)}" || fail "no text where ${area#*:} should be ($v % ink)"
done
key Return
demo_size_ok enter 640x480
# The loading screen shows while the parts load and for its one-second
# fade: the brightest of the shots taken until one is clearly lit or the
# first part has started (the limit only catches a stalled demo).
best=0
end=$((SECONDS + 60))
for i in $(seq 1000); do
  [ "$SECONDS" -lt "$end" ] || break
  grep -q '^SYNC!  0$' "$OUT/enter.txt" && break
  import -window root "$OUT/load-$i.png" 2>/dev/null || continue
  b=$(convert "$OUT/load-$i.png" -colorspace Gray -format "%[fx:mean*100]" info:)
  awk "BEGIN{exit !($b > $best)}" && best=$b
  awk "BEGIN{exit !($best > 5.0)}" && break
done
echo "brightest frame after Enter: $best %"
awk "BEGIN{exit !($best > 2.0)}" || fail "the loading screen never showed after Enter"
grep -q "dialog: Run Demo 640x480, sound on, fullscreen" "$OUT/enter.txt" ||
  fail "Enter did not run the defaults: $(cat "$OUT/enter.txt")"
sleep 1
xdotool key Escape
wait_end
[ "$rc" = 0 ] || fail "Escape in the demo ended with status $rc: $(cat "$OUT/enter.txt")"
echo "ok: Enter runs 640x480 with sound; Escape ends with 0"

# 2. Exit ends with status 0 before any display opens.
start_demo exit
click_dialog $EXIT
wait_end
[ "$rc" = 0 ] || fail "Exit ended with status $rc"
grep -q "^display: " "$OUT/exit.txt" && fail "a display opened after Exit: $(cat "$OUT/exit.txt")"
grep -q "dialog: Exit" "$OUT/exit.txt" || fail "Exit was not taken: $(cat "$OUT/exit.txt")"
echo "ok: Exit ends with 0, no display"

# 4. 320x240 with the mouse: open the list, pick the first item, Run Demo.
start_demo mouse
click_dialog $LIST
import -window root "$OUT/list.png"
click_dialog $LIST_ITEM0
click_dialog $RUN_DEMO
demo_size_ok mouse 320x240
grep -q "dialog: Run Demo 320x240, sound on, fullscreen" "$OUT/mouse.txt" ||
  fail "mouse choice not taken: $(cat "$OUT/mouse.txt")"
sleep 0.5
xdotool key Escape
wait_end
[ "$rc" = 0 ] || fail "Escape in the mouse-chosen demo ended with status $rc"
echo "ok: mouse 320x240"

# 5. View Info and OK, twice; the dialog stays; then Escape is Exit.
start_demo info
INFO=$(xdotool search --name "Talvren info" | head -1)
[ -n "$INFO" ] || fail "no information box window"
mapped "$INFO" && fail "the information box shows before View Info"
for round in 1 2; do
  click_dialog $VIEW_INFO
  wait_mapped "$INFO" || fail "View Info did not show the information box (round $round)"
  read -r IX IY IW IH < <(geometry "$INFO")
  sleep 0.3
  import -window root "$OUT/info-$round.png"
  bg=$(pixel "$OUT/info-$round.png" $((IX + 8)) $((IY + 150)))
  [ "$bg" = "212,208,200" ] || fail "information box background is $bg"
  click $INFO_OK "$IX" "$IY"
  wait_unmapped "$INFO" || fail "OK did not hide the information box (round $round)"
  kill -0 "$PID" 2>/dev/null || fail "the dialog ended after View Info / OK"
  mapped "$DIALOG" || fail "the dialog vanished after View Info / OK"
done
key Escape
wait_end
[ "$rc" = 0 ] || fail "Escape in the dialog ended with status $rc"
grep -q "^display: " "$OUT/info.txt" && fail "a display opened after Escape in the dialog"
echo "ok: View Info / OK twice; Escape in the dialog is Exit"

# 6. Without any data the dialog still shows its pictures: they are painted
# by the program. Run from an empty folder; Exit leaves.
mkdir -p "$OUT/empty"
( cd "$OUT/empty" && exec "$OLDPWD/vormark" ) >"$OUT/nodata.txt" 2>&1 &
PID=$!
DIALOG=$(wait_long "Talvren setup") || fail "no dialog without data: $(cat "$OUT/nodata.txt")"
wait_mapped "$DIALOG" || fail "the dialog never showed without data"
read -r DX DY DW DH < <(geometry "$DIALOG")
sleep 0.5
import -window root "$OUT/nodata.png"
side=$(convert "$OUT/nodata.png" -crop "76x200+$((DX + 16))+$((DY + 17))" -unique-colors -format "%w" info:)
logo=$(convert "$OUT/nodata.png" -crop "226x51+$((DX + 111))+$((DY + 11))" -unique-colors -format "%w" info:)
echo "without data: side picture $side colours, logo $logo colours"
[ "$side" -gt 100 ] && [ "$logo" -gt 100 ] || fail "the pictures are missing without data"
click_dialog $EXIT
wait_end
[ "$rc" = 0 ] || fail "Exit without data ended with status $rc"
echo "ok: the dialog works without data"

# 3. 320x240 with the keyboard, in a window so that its size shows. The
# window manager makes every ordinary window fill the screen, so this run
# goes without it: Xvfb alone keeps windows at the size they ask for.
kill "${XPIDS[1]}" 2>/dev/null; sleep 0.3
start_demo keys
key Up
click_dialog $WINDOWED
key Return
demo_size_ok keys 320x240
grep -q "dialog: Run Demo 320x240, sound on, windowed" "$OUT/keys.txt" ||
  fail "keyboard choice not taken: $(cat "$OUT/keys.txt")"
read -r _ _ w h < <(geometry "$DEMO")
echo "windowed demo window: ${w}x${h}"
[ "$w" = 320 ] && [ "$h" = 240 ] || fail "windowed demo window is ${w}x${h}, expected 320x240"
xdotool mousemove 5 5; sleep 0.1
xdotool mousemove --window "$DEMO" 100 100; sleep 0.2
xdotool key Escape
wait_end
[ "$rc" = 0 ] || fail "Escape in the 320x240 demo ended with status $rc"
echo "ok: keyboard 320x240, windowed"

echo "PASS: start-up dialog"
