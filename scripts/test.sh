#!/bin/bash
# Sets everything up, builds and runs every test (unit tests and the
# end-to-end runs of the real binaries under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
cd build
echo "test: running the test suite"
ctest --output-on-failure -j 2
