# Build for the browser (WebAssembly) with Debian's emscripten 3.1.6, against
# the static libraries built by scripts/deps/web.sh:
#
#   export NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch
#   PREFIX=$(bash scripts/deps/web.sh)
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-web.cmake \
#         -DVORMARK_DEPS_PREFIX="$PREFIX"
#
# This wraps emscripten's own toolchain file (what emcmake passes) and adds the
# prefix: found by find_*() and the only place pkg-config looks. The prefix's
# sdl2.pc carries the link flag SDL's audio needs
# (-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$autoResumeAudioContext,$dynCall, as an
# @file: CMake mangles a '$' in link flags). Emscripten "ports"
# (-sUSE_SDL=2, -sUSE_ZLIB=1, ...) download their sources and fail without a
# network: never use them. NODE_PATH (the optimiser needs acorn) and
# NODE_OPTIONS (node 20's fetch() breaks the 3.1.6 loader) must be in the
# environment of the build, not only of this configure step.

set(VORMARK_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "Debian's emscripten")
include(${VORMARK_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

if(NOT VORMARK_DEPS_PREFIX AND DEFINED ENV{VORMARK_DEPS_PREFIX})
  set(VORMARK_DEPS_PREFIX "$ENV{VORMARK_DEPS_PREFIX}")
endif()
# The content tool's FreeType sits in a prefix of its own
# (scripts/deps/freetype.sh), added to the search when given.
if(NOT VORMARK_CONTENT_DEPS_PREFIX AND DEFINED ENV{VORMARK_CONTENT_DEPS_PREFIX})
  set(VORMARK_CONTENT_DEPS_PREFIX "$ENV{VORMARK_CONTENT_DEPS_PREFIX}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORMARK_DEPS_PREFIX VORMARK_CONTENT_DEPS_PREFIX)
if(VORMARK_DEPS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH "${VORMARK_DEPS_PREFIX}")
  set(ENV{PKG_CONFIG_LIBDIR} "${VORMARK_DEPS_PREFIX}/lib/pkgconfig")
  if(VORMARK_CONTENT_DEPS_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH "${VORMARK_CONTENT_DEPS_PREFIX}")
    set(ENV{PKG_CONFIG_LIBDIR} "$ENV{PKG_CONFIG_LIBDIR}:${VORMARK_CONTENT_DEPS_PREFIX}/lib/pkgconfig")
  endif()
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
if(NOT DEFINED ENV{NODE_PATH})
  set(ENV{NODE_PATH} /usr/share/nodejs)
endif()
# emcc runs faster with Debian's python3 than through a shim first on PATH
# (pyenv's doubled the cost of each call); this covers configure only, so set
# it in the build's environment too.
if(NOT DEFINED ENV{EMSDK_PYTHON} AND EXISTS /usr/bin/python3)
  set(ENV{EMSDK_PYTHON} /usr/bin/python3)
endif()
if(NOT DEFINED ENV{NODE_OPTIONS})
  set(ENV{NODE_OPTIONS} --no-experimental-fetch)
endif()
