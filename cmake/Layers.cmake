# The layers of the program, each a library that links only the layers below
# it:
#
#   kv_base      bitmap, random generator, paths
#   kv_trains    the train model, vehicle catalogue, composition,  (base)
#                each show's chance
#   kv_graphics  canvas, PNG, pictures, scene actions              (trains, base)
#   kv_config    settings, version text, uninstall script          (base)
#   kv_run       the show session, the show, category choice,      (graphics, config)
#                command line
#   kv_common    the makers' links and addresses, shared with setup
#
# A layer's headers are reachable only from the targets that link it: no
# target gets the repository's root as an include folder. Each gets a root
# of its own in the build tree (layers/<name>/) holding a link to each of
# its source folders, so `#include "saver/graphics/Canvas.h"` in the trains
# layer finds no file and the build stops there.

# Gives `target` an include root in which `dirs` (folders of the repository)
# appear under their own paths. PUBLIC for a library: whoever links it sees
# them too.
function(kv_include_root target scope)
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  foreach(d ${ARGN})
    get_filename_component(parent ${root}/${d} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${d} ${root}/${d} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# kv_layer(name DIRS folder... SOURCES file... LINKS target...)
# A static library of `SOURCES` whose headers live in `DIRS` (none for a
# win32/ part, whose headers come with the portable layer's folder).
function(kv_layer name)
  cmake_parse_arguments(L "" "" "DIRS;SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  if(L_DIRS)
    kv_include_root(${name} PUBLIC ${L_DIRS})
  endif()
  target_link_libraries(${name} PUBLIC ${L_LINKS})
endfunction()

# The sources of one folder (its win32/ part is not among them). A folder
# without any is an error rather than a library silently left out.
function(kv_sources var dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "${dir} has no source file")
  endif()
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

kv_sources(base saver/base)
kv_sources(trains saver/trains)
kv_sources(graphics saver/graphics)
kv_sources(config saver/config)
kv_sources(run saver/run)
kv_sources(common common)

# The web page carries its pictures decoded (cmake/Web.cmake): no PNG code
# and no zlib in it.
if(EMSCRIPTEN)
  list(FILTER graphics EXCLUDE REGEX "/(PngDecoder|PngWriter|StoredPictures)\\.cpp$")
  set(graphics_zlib)
else()
  set(graphics_zlib ZLIB::ZLIB)
endif()

kv_layer(kv_base DIRS saver/base SOURCES ${base})
kv_layer(kv_trains DIRS saver/trains SOURCES ${trains} LINKS kv_base)
kv_layer(kv_graphics DIRS saver/graphics SOURCES ${graphics} LINKS kv_trains kv_base ${graphics_zlib})
kv_layer(kv_config DIRS saver/config SOURCES ${config} LINKS kv_base)
kv_layer(kv_run DIRS saver/run SOURCES ${run} LINKS kv_graphics kv_config)
kv_layer(kv_common DIRS common SOURCES ${common})

# What the tests share (PNG fixtures): headers only, on top of everything.
add_library(kv_test_support INTERFACE)
kv_include_root(kv_test_support INTERFACE tests/common)
