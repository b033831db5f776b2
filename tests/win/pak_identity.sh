#!/bin/bash
# The Windows content tool (vormark-content.exe under wine) writes the Linux
# build's data.pak byte for byte (tests/check_pak.sh): the pack the Windows
# release ships is the Linux build's, and this shows it is the one the
# Windows build would make itself.
#
#   bash tests/win/pak_identity.sh BUILD_WIN [BUILD]
set -uo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
BUILD_WIN=$(cd "${1:-build-win}" && pwd)
BUILD=$(cd "${2:-$BUILD_WIN/../build}" && pwd)
source "$HERE/lib/wine.sh"
trap wine_stop EXIT
VORMARK_CONTENT_TOOL=vormark-content.exe PAK_LABEL="the Windows build under wine" \
  bash "$HERE/../check_pak.sh" "$BUILD/data.pak" "$BUILD_WIN" timeout -s KILL 900 wine
