#!/bin/bash
# The Windows part of the test command: makes one private wine prefix for
# this run (build-win/wine-prefix; wine's first start is slow, so it is made
# once here and shared by the library build's own check and the tests),
# cross-builds the demo for Windows x64 (scripts/build-win.sh: the Linux
# build's data.pak and vormark-capture, the cached third-party libraries,
# build-win/), and runs every tests/win/*.sh under wine, one after the other.
# Prints how long each step took.
#
#   bash scripts/test-win.sh
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD_WIN=${BUILD_WIN:-build-win}
T0=$SECONDS
step() { echo "test-win: $1 in $(($SECONDS - $2)) s"; }

# The wine prefix first: the library build's own check runs under wine too
# and uses it (VORMARK_WINEPREFIX), so a fresh machine starts wine once.
t=$SECONDS
export WINEPREFIX=$PWD/$BUILD_WIN/wine-prefix VORMARK_WINEPREFIX=$PWD/$BUILD_WIN/wine-prefix
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
timeout 60 wineserver -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
# No display: wine makes the prefix without offering windows.
if ! DISPLAY= timeout 300 wine wineboot --init >/dev/null 2>&1; then
  echo "test-win: FAILED: wineboot did not make $WINEPREFIX"
  exit 1
fi
timeout 120 wineserver -w || true
step "made the wine prefix" $t

t=$SECONDS
BUILD_TARGETS="vormark-capture" bash scripts/build-win.sh || { echo "test-win: FAILED to build"; exit 1; }
# A check run under wine without a display may have left the server up.
timeout 60 wineserver -k 2>/dev/null || true
timeout 60 wineserver -w 2>/dev/null || true
step "built" $t

status=0
# The elementary functions: the recorded bits under wine too.
t=$SECONDS
if bash tests/fmath_digest_check.sh "$BUILD_WIN/vormark-fmath-digest.exe" wine; then
  step "fmath digest passed" $t
else
  step "fmath digest FAILED" $t
  status=1
fi
for script in tests/win/*.sh; do
  name=$(basename "$script" .sh)
  t=$SECONDS
  echo "test-win: $name"
  timeout -k 10 2400 bash "$script" "$BUILD_WIN" build 2>&1 | sed 's/^/    /'
  rc=${PIPESTATUS[0]}
  if [ "$rc" -eq 0 ]; then
    step "$name passed" $t
  else
    step "$name FAILED (status $rc)" $t
    status=1
  fi
done
timeout 60 wineserver -k 2>/dev/null || true

echo "test-win: Windows tests took $((SECONDS - T0)) s in all"
[ $status -eq 0 ] && echo "test-win: everything passed" || echo "test-win: FAILED (see above)"
exit $status
