#!/bin/bash
# Sets everything up and runs the demo from build/ (where it finds data.pak).
# Without a display (no DISPLAY or WAYLAND_DISPLAY) the show is rendered to
# build/vormark.mp4 instead, with the offline renderer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Only what the run needs: the demo, the content pack and the offline renderer.
BUILD_TARGETS="vormark content vormark-capture" bash scripts/build.sh
cd build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display here; rendering the show to build/vormark.mp4 instead"
  ./vormark-capture --size 640x480 --fps 60 --video vormark.mp4
  echo "run: the show is in $(pwd)/vormark.mp4"
  exit 0
fi
echo "run: starting the demo (Escape ends it)"
exec ./vormark
