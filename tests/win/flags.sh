#!/bin/bash
# The Windows build's compile and link commands and its libraries' flags pass
# the same check as the Linux build's (tests/flags_test.sh): no fast-math at
# compile or link time, no contraction, no native tuning.
#
#   bash tests/win/flags.sh BUILD_WIN
set -uo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
bash "$HERE/../flags_test.sh" "${1:-build-win}"
