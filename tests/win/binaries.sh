#!/bin/bash
# The Windows programs as files: 64-bit PE executables for the console
# subsystem (so that their messages reach stdout and stderr), statically
# linked: they import Windows system DLLs only - no MinGW runtime DLL
# (libstdc++, libgcc, winpthread) and no library DLL that would have to be
# shipped beside them.
#
#   bash tests/win/binaries.sh BUILD_WIN
set -uo pipefail
BUILD_WIN=$(cd "${1:-build-win}" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
OBJDUMP=x86_64-w64-mingw32-objdump
command -v "$OBJDUMP" >/dev/null || fail "$OBJDUMP is missing (bash scripts/setup.sh)"

for exe in vormark.exe vormark-capture.exe; do
  f="$BUILD_WIN/$exe"
  [ -f "$f" ] || fail "$f is missing"
  headers=$("$OBJDUMP" -p "$f") || fail "$exe is not a PE file"
  grep -q "^Magic.*(PE32+)" <<<"$headers" || fail "$exe is not a 64-bit PE file"
  grep -q "^Subsystem.*(Windows CUI)" <<<"$headers" ||
    fail "$exe is not a console program: $(grep '^Subsystem' <<<"$headers")"
  mapfile -t dlls < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
  [ ${#dlls[@]} -gt 0 ] || fail "$exe imports nothing (not a real program?)"
  for d in "${dlls[@]}"; do
    case ${d,,} in
      kernel32.dll | user32.dll | gdi32.dll | winmm.dll | imm32.dll | ole32.dll | oleaut32.dll | \
        shell32.dll | setupapi.dll | version.dll | advapi32.dll | opengl32.dll | msvcrt.dll | \
        cfgmgr32.dll | hid.dll | shlwapi.dll | dinput8.dll | xinput1_4.dll) ;;
      *) fail "$exe imports $d, which is not a Windows system DLL" ;;
    esac
  done
  echo "$exe: PE32+, console, $(du -h "$f" | cut -f1), imports ${dlls[*]}"
done
echo "PASS: both programs are static 64-bit console programs importing system DLLs only"
