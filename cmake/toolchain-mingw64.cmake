# Cross build for Windows x64 with Debian's MinGW-w64 (posix thread model, so
# std::thread works), against the static libraries built by
# scripts/deps/win64.sh:
#
#   PREFIX=$(bash scripts/deps/win64.sh)
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
#         -DVORMARK_DEPS_PREFIX="$PREFIX"
#
# The prefix holds static libraries only; its .pc files carry the defines
# their headers need (XML_STATIC, BUILDING_STATIC, SDL_MAIN_HANDLED) and the
# Windows system libraries, so pkg_check_modules() gives complete flags.
# Executables link -static -static-libgcc -static-libstdc++ so that they import
# only Windows system DLLs (no libstdc++, libgcc or winpthread DLL beside them).
# Tests can run under wine: CMAKE_CROSSCOMPILING_EMULATOR is set when wine is
# installed.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VORMARK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VORMARK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORMARK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VORMARK_MINGW_TRIPLE}-windres)

# The prefix comes as a cache variable or from the environment; try_compile
# projects get it passed on too.
if(NOT VORMARK_DEPS_PREFIX AND DEFINED ENV{VORMARK_DEPS_PREFIX})
  set(VORMARK_DEPS_PREFIX "$ENV{VORMARK_DEPS_PREFIX}")
endif()
# The content tool's FreeType sits in a prefix of its own
# (scripts/deps/freetype.sh), added to the search when given.
if(NOT VORMARK_CONTENT_DEPS_PREFIX AND DEFINED ENV{VORMARK_CONTENT_DEPS_PREFIX})
  set(VORMARK_CONTENT_DEPS_PREFIX "$ENV{VORMARK_CONTENT_DEPS_PREFIX}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORMARK_DEPS_PREFIX VORMARK_CONTENT_DEPS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${VORMARK_MINGW_TRIPLE})
if(VORMARK_DEPS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH "${VORMARK_DEPS_PREFIX}")
  # pkg-config sees the prefix's .pc files and nothing of the build machine.
  set(ENV{PKG_CONFIG_LIBDIR} "${VORMARK_DEPS_PREFIX}/lib/pkgconfig")
  if(VORMARK_CONTENT_DEPS_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH "${VORMARK_CONTENT_DEPS_PREFIX}")
    set(ENV{PKG_CONFIG_LIBDIR} "$ENV{PKG_CONFIG_LIBDIR}:${VORMARK_CONTENT_DEPS_PREFIX}/lib/pkgconfig")
  endif()
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(VORMARK_WINE NAMES wine wine64)
if(VORMARK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${VORMARK_WINE}")
endif()
