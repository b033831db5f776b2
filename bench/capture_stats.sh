#!/bin/bash
# Runs the whole show through the offline renderer at 640x480 and 1280x1024
# and prints each part's frame-time table (ClearScreen plus the part's render,
# on the monotonic clock; PNG and video writing excluded).
# Usage: bash bench/capture_stats.sh [BUILD_DIR] [FPS]
set -euo pipefail
BUILD=$(cd "${1:-build}" && pwd)
FPS=${2:-60}
cd "$BUILD"
for size in 640x480 1280x1024; do
  echo "== $size at $FPS fps"
  ./vormark-capture --size "$size" --fps "$FPS" --stats 2>/dev/null | grep -E '^(load_ms|part )'
done
