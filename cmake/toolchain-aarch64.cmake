# Cross build for Linux arm64 with Debian's aarch64 cross compiler and the
# arm64 -dev packages installed beside the amd64 ones (Debian multiarch), as
# scripts/deps/arm64.sh sets up:
#
#   bash scripts/deps/arm64.sh
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64.cmake
#
# Programs run under qemu-user as `timeout -s KILL 120 qemu-aarch64 ./prog`:
# without -L (the arm64 loader and libraries are where the program looks for
# them; with -L an SDL program spins forever) and with SIGKILL (qemu ignores
# SIGTERM). CMAKE_CROSSCOMPILING_EMULATOR is set so ctest runs tests that way.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Multiarch: the arm64 headers and libraries live in the same /usr as the
# build machine's, under aarch64-linux-gnu folders; find_*() searches those
# (CMAKE_LIBRARY_ARCHITECTURE), not the build machine's x86_64 ones.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu
                      /usr/lib/x86_64-linux-gnu/cmake)

# pkg-config reads the arm64 .pc files and the architecture-independent ones,
# never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

find_program(VORMARK_QEMU_AARCH64 qemu-aarch64)
if(VORMARK_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${VORMARK_QEMU_AARCH64}")
endif()
