# Shared helpers for the Windows tests: the programs of the cross build run
# under wine, in a private wine prefix under the build folder. Source this
# file after setting BUILD_WIN (the cross build's folder); wine_stop runs on
# exit from the caller's own trap.
#
# The prefix is made once per test run by scripts/test-win.sh (the first
# start of wine takes the better part of a minute); a test started on its own
# makes it when it is missing.

if ! command -v wine >/dev/null; then
  echo "FAIL: wine is not installed (bash scripts/setup.sh)"
  exit 1
fi

export WINEPREFIX=${WINEPREFIX:-$BUILD_WIN/wine-prefix}
# No wine trace output, and no offer to install Mono or Gecko.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# wine_boot: makes the prefix if it is not there yet, without any window.
wine_boot() {
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  DISPLAY= timeout 300 wine wineboot --init >/dev/null 2>&1 || { echo "FAIL: wineboot failed"; exit 1; }
  timeout 60 wineserver -w || true
}

# wine_stop: ends every program of the prefix and its wine server, so that
# the next test starts a server on its own X display.
wine_stop() {
  timeout 20 wineserver -k 2>/dev/null || true
  timeout 20 wineserver -w 2>/dev/null || true
}

# Lines of a Windows program's output without the carriage returns.
unix_lines() { tr -d '\r' <"$1"; }

wine_boot
