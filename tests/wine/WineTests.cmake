# The test driver, and every tests/wine/test_*.sh as a CTest test that runs
# inside one shared fixture: a private Xvfb display and a private Wine prefix,
# booted once per test run and shut down at the end.
file(GLOB KV_DRIVER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/driver/*.cpp)
add_executable(kvdriver ${KV_DRIVER_SOURCES})
kv_include_root(kvdriver PRIVATE tests/wine/driver)
target_link_options(kvdriver PRIVATE ${KV_STATIC_LINK} -municode)
# The driver reads version resources with the saver's own code.
target_link_libraries(kvdriver PRIVATE kv_config_win32 gdi32 user32 advapi32 shell32 ole32 uuid version)

# Small Windows helpers that the tests build alongside (fake system DLLs and
# the like): tests/wine/helpers/<name>.cpp, each its own module.
file(GLOB KV_WINE_HELPER_CMAKE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/helpers/*.cmake)
foreach(f ${KV_WINE_HELPER_CMAKE})
  include(${f})
endforeach()

set(fixture ${CMAKE_SOURCE_DIR}/tests/wine/fixture.sh)
add_test(NAME wine.fixture.start COMMAND bash ${fixture} start ${CMAKE_BINARY_DIR})
add_test(NAME wine.fixture.stop COMMAND bash ${fixture} stop ${CMAKE_BINARY_DIR})
set_tests_properties(wine.fixture.start PROPERTIES FIXTURES_SETUP wine TIMEOUT 180)
set_tests_properties(wine.fixture.stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)

file(GLOB KV_WINE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/test_*.sh)
foreach(t ${KV_WINE_TESTS})
  get_filename_component(name ${t} NAME_WE)
  string(REGEX REPLACE "^test_" "" name ${name})
  add_test(NAME wine.${name} COMMAND bash ${t})
  set_tests_properties(wine.${name} PROPERTIES
    FIXTURES_REQUIRED wine RUN_SERIAL TRUE TIMEOUT 600
    ENVIRONMENT "KV_BUILD=${CMAKE_BINARY_DIR};KV_SOURCE=${CMAKE_SOURCE_DIR}")
endforeach()
