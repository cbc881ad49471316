# Native build: unit tests, the headless player, the benchmarks.
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB KV_NATIVE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/native/*.cpp)
add_executable(kv_tests ${KV_NATIVE_TESTS})
target_link_libraries(kv_tests PRIVATE kv_core kv_pictures GTest::gtest GTest::gtest_main)
gtest_discover_tests(kv_tests DISCOVERY_TIMEOUT 60)

file(GLOB KV_PLAYER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/kestrano-play/*.cpp)
if(KV_PLAYER_SOURCES)
  add_executable(kestrano-play ${KV_PLAYER_SOURCES})
  target_link_libraries(kestrano-play PRIVATE kv_core kv_pictures)
endif()

file(GLOB KV_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
if(KV_BENCH_SOURCES)
  find_package(benchmark REQUIRED)
  find_package(PNG REQUIRED)
  add_executable(kestrano-bench ${KV_BENCH_SOURCES})
  target_link_libraries(kestrano-bench PRIVATE kv_core kv_pictures benchmark::benchmark benchmark::benchmark_main PNG::PNG)
endif()

# The X11 program, also an XScreenSaver hack. Installed where Debian's
# XScreenSaver looks for hacks and for their settings descriptions.
find_package(X11 REQUIRED)
if(NOT X11_Xext_FOUND OR NOT X11_Xinerama_FOUND)
  message(FATAL_ERROR "kestrano-vexa needs libxext-dev and libxinerama-dev (scripts/install-deps.sh)")
endif()
file(GLOB KV_LINUX_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/linux/*.cpp)
add_executable(kestrano-vexa ${KV_LINUX_SOURCES})
target_link_libraries(kestrano-vexa PRIVATE kv_core kv_pictures X11::X11 X11::Xext X11::Xinerama)
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Install prefix" FORCE)
endif()
install(TARGETS kestrano-vexa DESTINATION libexec/xscreensaver)
install(FILES ${CMAKE_SOURCE_DIR}/linux/kestrano-vexa.xml DESTINATION share/xscreensaver/config)

# Its tests: each starts a private Xvfb; as root also Xorg with two monitors
# and the real XScreenSaver.
file(GLOB KV_X11_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/x11/*.cpp)
add_executable(kv_x11_tests ${KV_X11_TESTS} ${CMAKE_SOURCE_DIR}/linux/HackOptions.cpp)
target_compile_definitions(kv_x11_tests PRIVATE KV_HACK_PATH="$<TARGET_FILE:kestrano-vexa>"
                                               KV_TEST_DIR="${CMAKE_SOURCE_DIR}/tests/x11")
target_include_directories(kv_x11_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(kv_x11_tests PRIVATE kv_core X11::X11 GTest::gtest GTest::gtest_main)
add_dependencies(kv_x11_tests kestrano-vexa)
gtest_discover_tests(kv_x11_tests DISCOVERY_TIMEOUT 60 PROPERTIES RUN_SERIAL TRUE)
