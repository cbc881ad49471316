# The web page (preset "web", Emscripten): the portable core built to
# WebAssembly behind web/PageShow.cpp, the hand-written front end
# web/page.js and web/index.html, all in build/web/page/.
#
# The pictures go in already decoded: a native helper build (host/) makes
# picture-pixels, which decodes every picture with the saver's own PNG
# decoder and writes them as source, so the module needs no zlib.
include(ExternalProject)

set(host_dir ${CMAKE_BINARY_DIR}/host)
set(picture_tool ${host_dir}/bin/picture-pixels)
ExternalProject_Add(kv_host_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${host_dir}
  CMAKE_ARGS -DKV_PICTURE_TOOL_ONLY=ON -DCMAKE_BUILD_TYPE=Release
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_dir} --target picture-pixels
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${picture_tool}
  INSTALL_COMMAND "")

file(GLOB picture_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/saver/pictures/*.png)
set(picture_pixels ${CMAKE_BINARY_DIR}/generated/picture_pixels.cpp)
add_custom_command(
  OUTPUT ${picture_pixels}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${picture_tool} ${CMAKE_SOURCE_DIR}/saver/pictures ${picture_pixels}
  DEPENDS ${picture_tool} ${picture_files}
  COMMENT "Decoding the pictures for the page")

set(page_dir ${CMAKE_BINARY_DIR}/page)
add_executable(kestrano-page ${CMAKE_SOURCE_DIR}/web/PageShow.cpp ${picture_pixels})
target_link_libraries(kestrano-page PRIVATE kv_run)
set_target_properties(kestrano-page PROPERTIES OUTPUT_NAME kestrano-vexa SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${page_dir})
target_link_options(kestrano-page PRIVATE
  -fexceptions -sDISABLE_EXCEPTION_CATCHING=0
  -sMODULARIZE=1 -sEXPORT_NAME=KestranoVexaModule -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1 -sFILESYSTEM=0
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString)

# Emscripten's JavaScript optimizer needs Debian's acorn (node-acorn), which
# lies where only Debian's own Node.js looks by itself.
set_target_properties(kestrano-page PROPERTIES CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")

# The page and its script; the title carries the version of project().
configure_file(${CMAKE_SOURCE_DIR}/web/index.html ${page_dir}/index.html @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/web/page.js ${page_dir}/page.js COPYONLY)
