#!/bin/bash
# Escape, or a close request for the window, at random moments of the real
# demo under Xvfb: during the start-up dialog, while loading, during the
# loading fade and in the first parts. Every run must end at once with
# status 0 and leave the desktop as it was (same screen size).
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

# end_run NAME HOW WINDOW TITLE: sends Escape to WINDOW or a close request
# (through the window manager, as a viewer closing it) to the window of that
# exact TITLE, then checks the status, the time to end and the desktop.
end_run() {
    local name=$1 how=$2 win=$3 title=$4 rc
    if [ "$how" = close ]; then
        # A request sent before the window manager manages a new window is
        # dropped by the manager, as a viewer cannot click a window that is
        # not there yet: wait until it lists the window.
        local tries=0
        until wmctrl -l 2>/dev/null | grep -qF "$title"; do
            tries=$((tries + 1))
            [ "$tries" -lt 50 ] || fail "$name: the window manager does not know '$title'"
            sleep 0.1
        done
        sleep 0.2
        wmctrl -F -c "$title" || fail "$name: the close request could not be sent"
    else
        # The key goes where a viewer's would: to the focused window. A window
        # created a moment ago may not have the focus yet; wait until it has.
        for _ in $(seq 30); do
            [ "$(xdotool getactivewindow 2>/dev/null)" = "$win" ] && break
            xdotool windowactivate "$win" 2>/dev/null || xdotool windowfocus "$win" 2>/dev/null
            sleep 0.1
        done
        xdotool key Escape
    fi
    for _ in $(seq 100); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$PID" 2>/dev/null; then
        kill -9 "$PID"; wait "$PID" 2>/dev/null
        fail "$name: still running 10 s after $how: $(tail -5 "$OUT/$name.txt")"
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
    win=$(wait_window "Talvren setup" || wait_window "Talvren setup") ||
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
    WIN=$(wait_window "$TITLE" || wait_window "$TITLE") ||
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
    for _ in $(seq 900); do
        [ "$(part_of "$OUT/part$n-$how.txt")" -ge "$n" ] && break
        kill -0 "$PID" 2>/dev/null || break
        sleep 0.1
    done
    [ "$(part_of "$OUT/part$n-$how.txt")" -ge "$n" ] ||
        fail "part$n: part $n never started within 90 s: $(grep -v '^SYNC' "$OUT/part$n-$how.txt" | tail -5)"
    sleep "$(between 0 2)"
    end_run "part$n-$how" "$how" "$WIN" "$TITLE"
done
echo "PASS: Escape and close requests at random moments end with status 0, desktop restored"
