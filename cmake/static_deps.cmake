# A release build for Linux (scripts/release.sh): the program's libraries
# linked statically, so that an archive runs where it is unpacked. With
# -DVORMARK_STATIC_PREFIX=<prefix of scripts/deps/linux.sh>:
#   - libxmp, SDL2 (which opens X11, Wayland, ALSA and PulseAudio itself at
#     run time) and Dear ImGui come from that prefix;
#   - zlib, minizip, libpng and Expat are Debian's static archives: every
#     library pkg-config names is looked for as lib<name>.a only, and each
#     one's private libraries (libpng's zlib ...) follow it on the link line;
#   - glibc's own libraries (m, dl, pthread, rt) stay shared;
#   - libstdc++ and libgcc are linked statically.
set(VORMARK_STATIC_PREFIX "" CACHE PATH "Prefix of scripts/deps/linux.sh: link the libraries statically (release build)")
set(VORMARK_GLIBC_LIBS m dl pthread rt c)
set(VORMARK_PKG_MODULES SDL2 MINIZIP PNG EXPAT XMP FREETYPE ZLIB IMGUI)

macro(vormark_static_before_pkg)
  if(VORMARK_STATIC_PREFIX)
    if(NOT EXISTS "${VORMARK_STATIC_PREFIX}/lib/pkgconfig/sdl2.pc")
      message(FATAL_ERROR "VORMARK_STATIC_PREFIX ${VORMARK_STATIC_PREFIX} holds no sdl2.pc")
    endif()
    # Searched before the system's (PKG_CONFIG_LIBDIR, set by the arm64
    # toolchain file for its own architecture).
    set(ENV{PKG_CONFIG_PATH} "${VORMARK_STATIC_PREFIX}/lib/pkgconfig")
    set(VORMARK_SHARED_SUFFIXES ${CMAKE_FIND_LIBRARY_SUFFIXES})
    set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
    foreach(module ${VORMARK_PKG_MODULES})
      foreach(lib ${VORMARK_GLIBC_LIBS})
        set(pkgcfg_lib_${module}_${lib} ${lib} CACHE STRING "glibc's own, shared" FORCE)
      endforeach()
    endforeach()
    add_link_options(-static-libgcc -static-libstdc++)
  endif()
endmacro()

# After pkg_check_modules: each static archive's private libraries after it;
# then find_package() finds shared libraries again (OpenGL's, the system's).
function(vormark_static_after_pkg)
  if(NOT VORMARK_STATIC_PREFIX)
    return()
  endif()
  foreach(module ${VORMARK_PKG_MODULES})
    if(NOT TARGET PkgConfig::${module})
      continue()
    endif()
    set(extra)
    foreach(lib ${${module}_STATIC_LIBRARIES})
      if(lib IN_LIST ${module}_LIBRARIES)
        continue()
      endif()
      if(lib IN_LIST VORMARK_GLIBC_LIBS)
        list(APPEND extra ${lib})
        continue()
      endif()
      find_library(vormark_static_${lib} NAMES ${lib} HINTS ${${module}_STATIC_LIBRARY_DIRS})
      if(NOT vormark_static_${lib})
        message(FATAL_ERROR "${module} needs lib${lib}.a, which is not installed")
      endif()
      list(APPEND extra ${vormark_static_${lib}})
    endforeach()
    if(extra)
      list(REMOVE_DUPLICATES extra)
      set_property(TARGET PkgConfig::${module} APPEND PROPERTY INTERFACE_LINK_LIBRARIES ${extra})
    endif()
    message(STATUS "static ${module}: ${${module}_LINK_LIBRARIES} then ${extra}")
  endforeach()
  set(CMAKE_FIND_LIBRARY_SUFFIXES ${VORMARK_SHARED_SUFFIXES} PARENT_SCOPE)
endfunction()
