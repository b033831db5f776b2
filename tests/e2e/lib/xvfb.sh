# Shared helpers for the end-to-end tests: a private X server with a small
# window manager (fullscreen windows are only resized when one runs).
# Source this file; call start_x DEPTH [WxH] (1280x1024 unless given), and
# stop_x runs on exit.

if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "SKIP: Xvfb or xdotool is not installed"
  exit 0
fi

XPIDS=()
stop_x() {
  for p in "${XPIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap stop_x EXIT

# Picks a free display number and starts Xvfb + matchbox on it.
start_x() {
  local depth=${1:-24} size=${2:-1280x1024} n
  for n in $(seq 140 199); do
    if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then break; fi
  done
  Xvfb ":$n" -screen 0 "${size}x$depth" -nolisten tcp >/dev/null 2>&1 &
  XPIDS+=($!)
  export DISPLAY=":$n"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
  XPIDS+=($!)
  sleep 0.3
}

# Waits until a window whose name contains $1 exists, at most $2 seconds
# (60 by default: a limit that only catches a program that never opens it,
# however busy the machine); prints its id.
wait_window() {
  local id end=$((SECONDS + ${2:-60}))
  while [ "$SECONDS" -lt "$end" ]; do
    id=$(xdotool search --name "$1" 2>/dev/null | head -1)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

# Waits until the command "$@" succeeds, at most $1 seconds (checked every
# tenth of a second); fails when the time is up.
wait_until() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# Mean brightness of a screenshot in percent (0 = black).
mean_brightness() {
  convert "$1" -colorspace Gray -format "%[fx:mean*100]" info:
}

fail() { echo "FAIL: $*"; exit 1; }
