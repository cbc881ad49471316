# The web page (preset "web", Emscripten): the portable core built to
# WebAssembly behind web/PageShow.cpp, the hand-written front end
# web/page.js and web/index.html, all in build/web/page/.
#
# The pictures go in already decoded: a native helper build (host/) makes
# picture-pixels, which decodes every picture with the saver's own PNG
# decoder and writes them as source, so the module needs no zlib; and
# page-icons, which makes the page's icons from the logo.
include(ExternalProject)

find_program(KV_PYTHON3 python3 REQUIRED)
# Emscripten runs on Node.js; the page's last build step does too.
find_program(KV_NODE node REQUIRED)

set(host_dir ${CMAKE_BINARY_DIR}/host)
set(picture_tool ${host_dir}/bin/picture-pixels)
set(icon_tool ${host_dir}/bin/page-icons)
ExternalProject_Add(kv_host_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${host_dir}
  CMAKE_ARGS -DKV_PICTURE_TOOL_ONLY=ON -DCMAKE_BUILD_TYPE=Release
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_dir} --target picture-pixels page-icons
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${picture_tool} ${icon_tool}
  INSTALL_COMMAND "")

file(GLOB picture_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/saver/pictures/*.png)
set(picture_pixels ${CMAKE_BINARY_DIR}/generated/picture_pixels.cpp)
add_custom_command(
  OUTPUT ${picture_pixels}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${picture_tool} ${CMAKE_SOURCE_DIR}/saver/pictures ${picture_pixels}
  DEPENDS ${picture_tool} ${picture_files}
  COMMENT "Decoding the pictures for the page")

# What the description plates say, from the picture generator's train table.
set(plate_texts ${CMAKE_BINARY_DIR}/generated/plate_texts.cpp)
add_custom_command(
  OUTPUT ${plate_texts}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${KV_PYTHON3} ${CMAKE_SOURCE_DIR}/web/plate-texts.py ${CMAKE_SOURCE_DIR}/tools/picgen/plates.py ${plate_texts}
  DEPENDS ${CMAKE_SOURCE_DIR}/web/plate-texts.py ${CMAKE_SOURCE_DIR}/tools/picgen/plates.py
  COMMENT "Reading the plates' texts for the page")

set(page_dir ${CMAKE_BINARY_DIR}/page)
add_executable(kestrano-page ${CMAKE_SOURCE_DIR}/web/PageShow.cpp ${CMAKE_SOURCE_DIR}/web/PageSettings.cpp
                             ${CMAKE_SOURCE_DIR}/web/PageLayout.cpp ${picture_pixels} ${plate_texts})
kv_include_root(kestrano-page PRIVATE web)
target_link_libraries(kestrano-page PRIVATE kv_run kv_common)
set_target_properties(kestrano-page PROPERTIES OUTPUT_NAME kestrano-vexa SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${page_dir})
target_link_options(kestrano-page PRIVATE
  -fexceptions -sDISABLE_EXCEPTION_CATCHING=0
  -sMODULARIZE=1 -sEXPORT_NAME=KestranoVexaModule -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1 -sFILESYSTEM=0
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString)

# Emscripten's JavaScript optimizer needs Debian's acorn (node-acorn), which
# lies where only Debian's own Node.js looks by itself.
set_target_properties(kestrano-page PROPERTIES CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")

# The page, its script, the manifest and the server; the title and the
# about text carry the version of project(). The title card is the logo.
configure_file(${CMAKE_SOURCE_DIR}/web/index.html ${page_dir}/index.html @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/web/page.js ${page_dir}/page.js COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/web/manifest.webmanifest ${page_dir}/manifest.webmanifest COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/web/serve.py ${page_dir}/serve.py COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/saver/pictures/9101.png ${page_dir}/title.png COPYONLY)

set(page_icons ${page_dir}/icon-48.png ${page_dir}/icon-192.png ${page_dir}/icon-512.png)
add_custom_command(
  OUTPUT ${page_icons}
  COMMAND ${icon_tool} ${CMAKE_SOURCE_DIR}/saver/pictures ${page_dir}
  DEPENDS ${icon_tool} ${CMAKE_SOURCE_DIR}/saver/pictures/9101.png
  COMMENT "Making the page's icons")

# The service worker with the list of the page's files, and the compressed
# copies of the big ones, once everything else is there.
set(page_files ${page_dir}/index.html ${page_dir}/page.js ${page_dir}/manifest.webmanifest ${page_dir}/title.png
               ${page_icons})
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/page-finished.stamp
  COMMAND ${KV_NODE} ${CMAKE_SOURCE_DIR}/web/finish-page.mjs ${CMAKE_SOURCE_DIR}/web/sw.js ${page_dir}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/page-finished.stamp
  DEPENDS kestrano-page ${page_files} ${CMAKE_SOURCE_DIR}/web/sw.js ${CMAKE_SOURCE_DIR}/web/finish-page.mjs
  COMMENT "Finishing the page: its service worker and compressed copies")
add_custom_target(kestrano-page-finished ALL DEPENDS ${CMAKE_BINARY_DIR}/page-finished.stamp)
