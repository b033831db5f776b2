# The program is built as layers, one static library per folder, each linking
# only the layers below it:
#
#   base -> media, display -> render3d -> scene -> parts -> driver -> tools
#
# A layer's headers are reachable only through a view of its own folder in
# the build tree (build/layers/<folder>/<folder> -> the source folder), and a
# library passes its view on to the layers that link it. So a source file sees
# its own folder and the folders below it, and nothing else: an include of a
# higher layer's header fails to compile, and a call into a higher layer fails
# to link, because no lower library links a higher one.

#
# The browser build (emscripten) swaps a few sources: a file X_web.cpp stands
# in for X.cpp there and is left out of every other build, so the native code
# stays free of browser branches.

# vormark_layer(<folder> [LINKS <libraries>...])
# Makes the library vormark_<folder> from <folder>/*.cpp (without the
# entries main.cpp and main_web.cpp).
function(vormark_layer folder)
  cmake_parse_arguments(LAYER "" "" "LINKS" ${ARGN})
  set(view ${CMAKE_BINARY_DIR}/layers/${folder})
  file(MAKE_DIRECTORY ${view})
  if(NOT EXISTS ${view}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main(_web)?\\.cpp$")
  set(web_sources ${sources})
  list(FILTER web_sources INCLUDE REGEX "_web\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "_web\\.cpp$")
  if(EMSCRIPTEN)
    foreach(web ${web_sources})
      string(REGEX REPLACE "_web\\.cpp$" ".cpp" native ${web})
      list(REMOVE_ITEM sources ${native})
    endforeach()
    list(APPEND sources ${web_sources})
  endif()
  add_library(vormark_${folder} STATIC ${sources})
  target_include_directories(vormark_${folder} PUBLIC ${view})
  target_link_libraries(vormark_${folder} PUBLIC ${LAYER_LINKS})
endfunction()
