#!/bin/bash
# Builds scripts/deps/check/deps_check.cpp for a target with that target's
# CMake toolchain file and libraries, and runs it there:
#   win64: MinGW-w64, static, only Windows system DLLs imported, run under wine
#   web:   em++, run under node
#   arm64: aarch64 cross g++ with Debian's multiarch libraries, run under
#          qemu-aarch64
#
# Usage: bash scripts/deps/check.sh win64|web|arm64 [PREFIX]
#   PREFIX defaults to what the target's build script prints (built if needed).
# The build scripts run this once on each new prefix before calling it done.
set -Eeuo pipefail
target=${1:?usage: check.sh win64|web|arm64 [PREFIX]}
VD_TAG="check $target"
# shellcheck source=lib.sh
source "$(dirname "$(realpath "$0")")/lib.sh"

prefix=${2:-}
if [ -z "$prefix" ]; then
  prefix=$(bash "$VD_DIR/$target.sh" | tail -n 1)
fi

# The build scripts export the dependencies' compilers and flags: the check is
# built by the toolchain file alone, as a consumer would be.
unset CC CXX AR RANLIB CFLAGS CXXFLAGS CPPFLAGS LDFLAGS PKG_CONFIG_LIBDIR PKG_CONFIG_PATH

work=$(mktemp -d /tmp/vormark-deps-check-XXXXXX)
cmake_args=(-S "$VD_DIR/check" -B "$work" -DCMAKE_BUILD_TYPE=Release)
case $target in
  win64)
    cmake_args+=(-DCMAKE_TOOLCHAIN_FILE="$VD_ROOT/cmake/toolchain-mingw64.cmake"
                 -DVORMARK_DEPS_PREFIX="$prefix")
    ;;
  web)
    # Debian's emscripten: the optimiser needs acorn from NODE_PATH, and node
    # 20's fetch() breaks the 3.1.6 loader.
    export NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch
    if [ -x /usr/bin/python3 ]; then export EMSDK_PYTHON=/usr/bin/python3; fi
    cmake_args+=(-DCMAKE_TOOLCHAIN_FILE="$VD_ROOT/cmake/toolchain-web.cmake"
                 -DVORMARK_DEPS_PREFIX="$prefix" -DDEPS_CHECK_IMGUI=OFF)
    ;;
  arm64)
    cmake_args+=(-DCMAKE_TOOLCHAIN_FILE="$VD_ROOT/cmake/toolchain-aarch64.cmake"
                 -DDEPS_CHECK_GTEST=ON)
    ;;
  *) vd_die "unknown target '$target' (win64, web or arm64)" ;;
esac

vd_log "configuring in $work"
"${VD_NICE[@]}" cmake "${cmake_args[@]}" >"$work/configure.log" 2>&1 ||
  { tail -n 30 "$work/configure.log" >&2; vd_die "configure failed (log: $work/configure.log)"; }
vd_log "building deps_check"
"${VD_NICE[@]}" cmake --build "$work" -j "$VD_JOBS" -- VERBOSE=1 >"$work/build.log" 2>&1 ||
  { tail -n 30 "$work/build.log" >&2; vd_die "build failed (log: $work/build.log)"; }
# The link line, for the record of what a consumer gets from the .pc files.
grep -E -- '-o deps_check(\.exe|\.js)? ' "$work/build.log" | tail -n 1 >"$work/link-line.txt" || true

out="$work/run.log"
case $target in
  win64)
    exe="$work/deps_check.exe"
    # Only Windows system DLLs may be imported: no MinGW runtime DLL
    # (libstdc++, libgcc, winpthread) and no library of the prefix.
    mapfile -t dlls < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
    vd_log "imports: ${dlls[*]}"
    for d in "${dlls[@]}"; do
      case ${d,,} in
        kernel32.dll | user32.dll | gdi32.dll | winmm.dll | imm32.dll | ole32.dll | \
          oleaut32.dll | shell32.dll | setupapi.dll | version.dll | advapi32.dll | \
          opengl32.dll | msvcrt.dll | cfgmgr32.dll | hid.dll | shlwapi.dll | \
          ws2_32.dll | dinput8.dll | xinput1_4.dll | api-ms-win-*) ;;
        *) vd_die "deps_check.exe imports $d, which is not a Windows system DLL" ;;
      esac
    done
    # A private wine prefix, made once (the first start takes a while). The
    # `wine` launcher runs 64-bit programs with wine64 (which is not on PATH);
    # its note that wine32 is missing is harmless here.
    export WINEPREFIX=${VORMARK_WINEPREFIX:-/tmp/vormark-deps-wine}
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      vd_log "making the wine prefix $WINEPREFIX"
      timeout 300 wine wineboot --init >/dev/null 2>&1 || vd_die "wineboot failed"
      timeout 120 wineserver -w || true
    fi
    vd_log "running under wine"
    set +e
    (cd "$work" && timeout -s KILL 120 wine ./deps_check.exe) >"$out" 2>"$work/run.err"
    rc=$?
    set -e
    ;;
  web)
    # SDL's audio code calls these from inline JS: the link flag from sdl2.pc
    # must have reached emcc intact (a '$' eaten by a shell or make would
    # leave them out, and the page's audio would fail only in a browser).
    for f in autoResumeAudioContext dynCall; do
      grep -q "function $f(" "$work/deps_check.js" ||
        vd_die "deps_check.js lacks the JS function $f: SDL's audio would fail in a browser"
    done
    vd_log "running under node"
    set +e
    (cd "$work" && timeout -s KILL 120 node ./deps_check.js) >"$out" 2>"$work/run.err"
    rc=$?
    set -e
    ;;
  arm64)
    for f in deps_check gtest_check; do
      file -b "$work/$f" | grep -q 'ARM aarch64' || vd_die "$f is not an arm64 program"
    done
    vd_log "running under qemu-aarch64"
    # No -L: the program finds Debian's arm64 libraries through the multiarch
    # loader (with -L an SDL program spins forever); qemu ignores SIGTERM.
    set +e
    (cd "$work" && timeout -s KILL 120 qemu-aarch64 ./deps_check) >"$out" 2>"$work/run.err"
    rc=$?
    (cd "$work" && timeout -s KILL 120 qemu-aarch64 ./gtest_check) >"$work/gtest.log" 2>&1
    grc=$?
    set -e
    sed 's/^/    /' "$work/gtest.log" | grep -E 'PASSED|FAILED|OK \]' >&2 || true
    [ $grc -eq 0 ] || vd_die "gtest_check failed under qemu (status $grc; $work/gtest.log)"
    ;;
esac
tr -d '\r' <"$out" | sed 's/^/    /' >&2
if [ $rc -ne 0 ] || ! tr -d '\r' <"$out" | grep -qx 'deps_check: OK'; then
  tail -n 20 "$work/run.err" >&2
  vd_die "deps_check did not pass (status $rc; files in $work)"
fi
vd_log "deps_check passed ($(cd "$work" && du -h deps_check* | awk '{printf "%s %s ", $2, $1}'))"
rm -rf "$work"
