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
