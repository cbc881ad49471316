# Windows build (MinGW-w64): the deliverables, each one static file with no
# DLL, and, in the 64-bit build, the test driver and the Wine tests.
set(KV_STATIC_LINK -static -static-libgcc -static-libstdc++)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)

file(GLOB KV_COMMON_WIN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/common/win32/*.cpp)

# The screen saver.
file(GLOB KV_SAVER_WIN_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/saver/win32/*.cpp
  ${CMAKE_SOURCE_DIR}/saver/run/win32/*.cpp
  ${CMAKE_SOURCE_DIR}/saver/graphics/win32/*.cpp
  ${CMAKE_SOURCE_DIR}/saver/config/win32/*.cpp)
file(GLOB KV_SAVER_RC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/saver/win32/*.rc)
add_executable(saver WIN32 ${KV_SAVER_WIN_SOURCES} ${KV_COMMON_WIN_SOURCES} ${KV_SAVER_RC} ${KV_PICTURES_RC})
set_target_properties(saver PROPERTIES OUTPUT_NAME "Kestrano Vexa" SUFFIX ".scr")
target_include_directories(saver PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/saver/config/win32)
target_link_options(saver PRIVATE ${KV_STATIC_LINK} -municode)
target_link_libraries(saver PRIVATE kv_core winmm comctl32 shlwapi shell32 advapi32 version)

# The setup program and anything else that has its own CMake file.
if(EXISTS ${CMAKE_SOURCE_DIR}/setup/CMakeLists.txt)
  add_subdirectory(${CMAKE_SOURCE_DIR}/setup ${CMAKE_BINARY_DIR}/setup-build)
endif()

# The Wine tests run only the 64-bit build: this machine cannot execute
# 32-bit code.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  enable_testing()
  include(${CMAKE_SOURCE_DIR}/tests/wine/WineTests.cmake)
endif()
