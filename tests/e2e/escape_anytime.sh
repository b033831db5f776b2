#!/bin/bash
# Escape, or a close request for the window, at random moments of the real
# demo under Xvfb: during the start-up dialog, while loading, during the
# loading fade and in the first parts. Every run must end with status 0 and
# leave the desktop as it was (same screen size); the end is waited for with
# a limit that only catches a demo ignoring the request.
#
#   bash tests/e2e/escape_anytime.sh BUILD_DIR
#
# The moments are random; ESCAPE_SEED repeats a run's choice (the seed used
# is printed).
set -uo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
LIB="$HERE/lib/xvfb.sh"
cd "${1:-build}"
source "$LIB"
export VORMARK_DEBUG=1
# Sanitizer builds: what is left allocated at exit is not the subject here
# (the program keeps its content to the end by design, and SDL's D-Bus and
# GL driver keep theirs); overruns and undefined behaviour still count.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
OUT=$(mktemp -d)
trap 'stop_x; rm -rf "$OUT"' EXIT
SEED=${ESCAPE_SEED:-$(( $(date +%s) % 32768 ))}
RANDOM=$SEED
echo "escape at random moments: seed $SEED"

start_x 24
desktop() { xdpyinfo | awk '/dimensions:/ {print $2}'; }
DESKTOP=$(desktop)
HAVE_WMCTRL=1
command -v wmctrl >/dev/null || HAVE_WMCTRL=0

# A random delay between $1 and $2 seconds (tenths).
between() { awk -v a="$1" -v b="$2" -v r="$RANDOM" 'BEGIN{printf "%.1f", a + (b - a) * r / 32767}'; }

# Number of part switches (value-0 syncs) the demo has printed so far.
part_of() { grep -c '^SYNC!  0$' "$1" 2>/dev/null; }
wm_knows() { wmctrl -l 2>/dev/null | grep -qF "$1"; }
ended() { ! kill -0 "$1" 2>/dev/null; }
# Whether window $1 has the focus; if not, asks for it.
focus_on() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
    xdotool windowactivate "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null
    return 1
}

# end_run NAME HOW WINDOW TITLE: sends Escape to WINDOW or a close request
# (through the window manager, as a viewer closing it) to the window of that
# exact TITLE, then checks the status, the time to end and the desktop.
end_run() {
    local name=$1 how=$2 win=$3 title=$4 rc
    if [ "$how" = close ]; then
        # A request sent before the window manager manages a new window is
        # dropped by the manager, as a viewer cannot click a window that is
        # not there yet: wait until it lists the window.
        wait_until 60 wm_knows "$title" || fail "$name: the window manager does not know '$title'"
        sleep 0.2
        wmctrl -F -c "$title" || fail "$name: the close request could not be sent"
    else
        # The key goes where a viewer's would: to the focused window. A window
        # created a moment ago may not have the focus yet; wait until it has
        # (on a busy machine that can take seconds; the key goes anyway).
        wait_until 30 focus_on "$win"
        xdotool key Escape
    fi
    # Ending is waited for, not timed: the limit only catches a demo that
    # ignores the request.
    wait_until 60 ended "$PID"
    if kill -0 "$PID" 2>/dev/null; then
        kill -9 "$PID"; wait "$PID" 2>/dev/null
        fail "$name: still running 60 s after $how: $(tail -5 "$OUT/$name.txt")"
    fi
    wait "$PID"; rc=$?
    [ "$rc" -eq 0 ] || fail "$name: status $rc after $how: $(grep -v '^SYNC' "$OUT/$name.txt" | tail -8)"
    if grep -qE 'Sanitizer|runtime error:' "$OUT/$name.txt"; then
        fail "$name: sanitizer report: $(grep -A5 -E 'Sanitizer|runtime error:' "$OUT/$name.txt" | head -20)"
    fi
    [ "$(desktop)" = "$DESKTOP" ] || fail "$name: desktop left at $(desktop), was $DESKTOP"
    echo "ok: $name: $how, status 0, desktop $DESKTOP"
}

# 1. The start-up dialog: Escape (its Exit) or a close request at a random
#    moment after it shows.
for how in escape close; do
    [ "$how" = close ] && [ "$HAVE_WMCTRL" = 0 ] && continue
    unset VORMARK_NO_DIALOG
    ./vormark >"$OUT/dialog-$how.txt" 2>&1 &
    PID=$!
    win=$(wait_window "Talvren setup") ||
        fail "no dialog window: $(cat "$OUT/dialog-$how.txt")"
    sleep "$(between 0.2 1.5)"
    end_run "dialog-$how" "$how" "$win" "Talvren setup"
done

export VORMARK_NO_DIALOG=1
TITLE="Vormark  -  Talvren "
# start_demo NAME: the demo without the dialog; its window id goes to WIN.
start_demo() {
    ./vormark >"$OUT/$1.txt" 2>&1 &
    PID=$!
    WIN=$(wait_window "$TITLE") ||
        fail "$1: no demo window: $(cat "$OUT/$1.txt")"
}

# 2. Loading and the loading fade: the window is up at once, the content
#    loads behind the loading image, then it fades over one second.
for stage in "loading 0 0.8" "fade 0.8 2.5"; do
    read -r name lo hi <<<"$stage"
    for how in escape close; do
        [ "$how" = close ] && [ "$HAVE_WMCTRL" = 0 ] && continue
        start_demo "$name-$how"
        sleep "$(between "$lo" "$hi")"
        end_run "$name-$how" "$how" "$WIN" "$TITLE"
    done
done

# 3. The parts: wait until part N has started (N value-0 syncs printed),
#    then a random moment inside it.
for n in 1 2 3; do
    how=escape
    [ "$n" = 2 ] && [ "$HAVE_WMCTRL" = 1 ] && how=close
    start_demo "part$n-$how"
    # Waited for with room for a busy machine: the music sets the pace, the
    # limit only catches a show that stalls.
    end=$((SECONDS + 300))
    while [ "$SECONDS" -lt "$end" ]; do
        [ "$(part_of "$OUT/part$n-$how.txt")" -ge "$n" ] && break
        kill -0 "$PID" 2>/dev/null || break
        sleep 0.1
    done
    [ "$(part_of "$OUT/part$n-$how.txt")" -ge "$n" ] ||
        fail "part$n: part $n never started within 300 s: $(grep -v '^SYNC' "$OUT/part$n-$how.txt" | tail -5)"
    sleep "$(between 0 2)"
    end_run "part$n-$how" "$how" "$WIN" "$TITLE"
done
echo "PASS: Escape and close requests at random moments end with status 0, desktop restored"
