#!/bin/bash
# Sets everything up and runs the demo from build/ (where it finds data.pak).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
cd build
echo "run: starting the demo (Escape ends it)"
exec ./vormark
