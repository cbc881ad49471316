# Windows build (MinGW-w64): the deliverables, each one static file with no
# DLL, and, in the 64-bit build, the test driver and the Wine tests.
set(KV_STATIC_LINK -static -static-libgcc -static-libstdc++)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)

# The Windows parts, each above its portable layer and linking only what
# lies below it; their headers come with the portable layer's folder.
kv_sources(common_win32 common/win32)
kv_sources(graphics_win32 saver/graphics/win32)
# The pictures come from the program's resources: objects, not an archive,
# since the graphics layer below calls into them (as the native build's
# table, cmake/Pictures.cmake).
set(picture_resources ${CMAKE_SOURCE_DIR}/saver/graphics/win32/PictureResources.cpp)
list(REMOVE_ITEM graphics_win32 ${picture_resources})
add_library(kv_pictures OBJECT ${picture_resources})
target_link_libraries(kv_pictures PRIVATE kv_graphics)
kv_sources(config_win32 saver/config/win32)
kv_sources(run_win32 saver/run/win32)

# Helpers that the saver, setup and the test driver share.
kv_layer(kv_common_win32 SOURCES ${common_win32} LINKS kv_common comctl32 shell32 shlwapi user32 gdi32 version advapi32)
kv_layer(kv_graphics_win32 SOURCES ${graphics_win32} LINKS kv_graphics kv_common_win32 gdi32 user32)
kv_layer(kv_config_win32 SOURCES ${config_win32} LINKS kv_config kv_common_win32 advapi32 version comctl32)
kv_layer(kv_run_win32 SOURCES ${run_win32} LINKS kv_run kv_graphics_win32 kv_common_win32 winmm advapi32 shell32 ole32 uuid userenv)

# The saver's version resource, with the numbers of project().
set(KV_VERSION_RC ${CMAKE_BINARY_DIR}/generated/version.rc)
configure_file(${CMAKE_SOURCE_DIR}/saver/win32/version.rc.in ${KV_VERSION_RC} @ONLY)

# The screen saver: the entry point on top of everything.
file(GLOB KV_SAVER_RC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/saver/win32/*.rc)
add_executable(saver WIN32 ${CMAKE_SOURCE_DIR}/saver/win32/main.cpp ${KV_SAVER_RC} ${KV_VERSION_RC} ${KV_PICTURES_RC})
set_target_properties(saver PROPERTIES OUTPUT_NAME "Kestrano Vexa" SUFFIX ".scr")
# The resource scripts (and they alone) name files from the repository's
# root and the dialog's control ids.
target_include_directories(saver PRIVATE
  $<$<COMPILE_LANGUAGE:RC>:${CMAKE_SOURCE_DIR};${CMAKE_SOURCE_DIR}/saver/config;${CMAKE_SOURCE_DIR}/saver/win32>)
target_link_options(saver PRIVATE ${KV_STATIC_LINK} -municode)
target_link_libraries(saver PRIVATE kv_run_win32 kv_config_win32 kv_pictures)

add_subdirectory(${CMAKE_SOURCE_DIR}/setup ${CMAKE_BINARY_DIR}/setup-build)

# The Wine tests run only the 64-bit build: this machine cannot execute
# 32-bit code.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  enable_testing()
  include(${CMAKE_SOURCE_DIR}/tests/wine/WineTests.cmake)
endif()
