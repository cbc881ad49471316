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

# The screen sampler the Wine tests watch the saver's screen with (X11 and
# its shared-memory extension).
find_package(X11 REQUIRED)
if(NOT X11_Xext_FOUND)
  message(FATAL_ERROR "libXext is needed for tools/screen-sampler (libxext-dev)")
endif()
add_executable(screen-sampler ${CMAKE_SOURCE_DIR}/tools/screen-sampler/main.cpp)
target_link_libraries(screen-sampler PRIVATE X11::X11 X11::Xext)

file(GLOB KV_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
if(KV_BENCH_SOURCES)
  find_package(benchmark REQUIRED)
  find_package(PNG REQUIRED)
  add_executable(kestrano-bench ${KV_BENCH_SOURCES})
  target_link_libraries(kestrano-bench PRIVATE kv_core kv_pictures benchmark::benchmark benchmark::benchmark_main PNG::PNG)
endif()
