# Native build: unit tests, the headless player, the benchmarks.
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(PNG REQUIRED)
include(GoogleTest)

file(GLOB KV_NATIVE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/native/*.cpp)
add_executable(kv_tests ${KV_NATIVE_TESTS})
target_link_libraries(kv_tests PRIVATE kv_run kv_common kv_pictures kv_test_support GTest::gtest GTest::gtest_main)
gtest_discover_tests(kv_tests DISCOVERY_TIMEOUT 60)

add_executable(kestrano-play ${CMAKE_SOURCE_DIR}/tools/kestrano-play/main.cpp)
target_link_libraries(kestrano-play PRIVATE kv_run kv_pictures)
add_test(NAME player.pixel_size_lowered
         COMMAND ${CMAKE_COMMAND} -DPLAYER=$<TARGET_FILE:kestrano-play> -DOUT=${CMAKE_BINARY_DIR}/player-pixel-size
                 -P ${CMAKE_SOURCE_DIR}/tests/native/player_pixel_size.cmake)

# The screen sampler the Wine tests watch the saver's screen with (X11 and
# its shared-memory extension).
find_package(X11 REQUIRED)
if(NOT X11_Xext_FOUND)
  message(FATAL_ERROR "libXext is needed for tools/screen-sampler (libxext-dev)")
endif()
add_executable(screen-sampler ${CMAKE_SOURCE_DIR}/tools/screen-sampler/main.cpp)
target_link_libraries(screen-sampler PRIVATE X11::X11 X11::Xext)

file(GLOB KV_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
add_executable(kestrano-bench ${KV_BENCH_SOURCES})
target_link_libraries(kestrano-bench PRIVATE kv_run kv_pictures kv_test_support benchmark::benchmark benchmark::benchmark_main PNG::PNG)

# The PNG decoder under libFuzzer (scripts/fuzz.sh configures a clang build
# with KV_FUZZ=ON and builds these two targets only).
if(KV_FUZZ)
  add_executable(png_fuzzer ${CMAKE_SOURCE_DIR}/tests/fuzz/png_fuzzer.cpp)
  target_link_libraries(png_fuzzer PRIVATE kv_graphics)
  target_link_options(png_fuzzer PRIVATE -fsanitize=fuzzer)
  add_executable(make_seeds ${CMAKE_SOURCE_DIR}/tests/fuzz/make_seeds.cpp)
  target_link_libraries(make_seeds PRIVATE kv_test_support ZLIB::ZLIB)
endif()

# The X11 program, also an XScreenSaver hack. Installed where Debian's
# XScreenSaver looks for hacks and for their settings descriptions.
if(NOT X11_Xext_FOUND OR NOT X11_Xinerama_FOUND OR NOT X11_Xrandr_FOUND)
  message(FATAL_ERROR "kestrano-vexa needs libxext-dev, libxinerama-dev and libxrandr-dev (scripts/install-deps.sh)")
endif()
file(GLOB KV_LINUX_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/linux/*.cpp)
add_executable(kestrano-vexa ${KV_LINUX_SOURCES})
kv_include_root(kestrano-vexa PRIVATE linux)
target_link_libraries(kestrano-vexa PRIVATE kv_run kv_pictures X11::X11 X11::Xext X11::Xinerama X11::Xrandr)
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Install prefix" FORCE)
endif()
install(TARGETS kestrano-vexa DESTINATION libexec/xscreensaver)
install(FILES ${CMAKE_SOURCE_DIR}/linux/kestrano-vexa.xml DESTINATION share/xscreensaver/config)

# Its tests: each starts a private Xvfb; as root also Xorg with two monitors
# and the real XScreenSaver.
file(GLOB KV_X11_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/x11/*.cpp)
add_executable(kv_x11_tests ${KV_X11_TESTS} ${CMAKE_SOURCE_DIR}/linux/HackOptions.cpp
                            ${CMAKE_SOURCE_DIR}/linux/RefreshRate.cpp)
target_compile_definitions(kv_x11_tests PRIVATE KV_HACK_PATH="$<TARGET_FILE:kestrano-vexa>"
                                               KV_TEST_DIR="${CMAKE_SOURCE_DIR}/tests/x11"
                                               KV_HACK_XML="${CMAKE_SOURCE_DIR}/linux/kestrano-vexa.xml")
kv_include_root(kv_x11_tests PRIVATE linux tests/x11)
target_link_libraries(kv_x11_tests PRIVATE kv_run X11::X11 X11::Xrandr GTest::gtest GTest::gtest_main)
add_dependencies(kv_x11_tests kestrano-vexa)
gtest_discover_tests(kv_x11_tests DISCOVERY_TIMEOUT 60 PROPERTIES RUN_SERIAL TRUE)
