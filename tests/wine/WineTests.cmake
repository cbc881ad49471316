# The test driver, and every tests/wine/test_*.sh as a CTest test that runs
# inside a fixture: a private Xvfb display and a private Wine prefix, booted
# once per test run and shut down at the end.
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

# The tests run in groups side by side, as many as the win64 test preset
# runs jobs: each group has a display and a Wine prefix of its own
# (fixture.sh), and the tests of one group, which share that state (the
# registry, the system folder, the screen), run one after another. A test
# missing from the lists falls into group a. The longest group is the
# suite's time, so the groups are kept about even (about five minutes
# each on a loaded two-core machine; saver_extremes alone takes nearly
# four). The tests that start a screen and prefix of their own
# (monitors, pixel_size_4k, display_change) share nothing with their group
# but its turn: they are the heaviest on the processor, and one at a time is
# enough.
set(KV_WINE_GROUP_a uninstall soak setup_per_user saver pace)
set(KV_WINE_GROUP_b dialog setup driver startup)
set(KV_WINE_GROUP_c saver_extremes password release_archive)
set(KV_WINE_GROUP_d monitors pixel_size_4k display_change preview_settings uninstall_elevated saver_parts
                    setup_roundtrip preview saver_window resource_export)

set(fixture ${CMAKE_SOURCE_DIR}/tests/wine/fixture.sh)
foreach(group a b c d)
  add_test(NAME wine.fixture.start.${group} COMMAND bash ${fixture} start ${CMAKE_BINARY_DIR} ${group})
  add_test(NAME wine.fixture.stop.${group} COMMAND bash ${fixture} stop ${CMAKE_BINARY_DIR} ${group})
  set_tests_properties(wine.fixture.start.${group} PROPERTIES FIXTURES_SETUP wine-${group} TIMEOUT 300)
  set_tests_properties(wine.fixture.stop.${group} PROPERTIES FIXTURES_CLEANUP wine-${group} TIMEOUT 60)
endforeach()

file(GLOB KV_WINE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/test_*.sh)
foreach(t ${KV_WINE_TESTS})
  get_filename_component(name ${t} NAME_WE)
  string(REGEX REPLACE "^test_" "" name ${name})
  set(group a)
  foreach(g b c d)
    if(name IN_LIST KV_WINE_GROUP_${g})
      set(group ${g})
    endif()
  endforeach()
  add_test(NAME wine.${name} COMMAND bash ${t})
  set_tests_properties(wine.${name} PROPERTIES
    FIXTURES_REQUIRED wine-${group} TIMEOUT 600
    ENVIRONMENT "KV_BUILD=${CMAKE_BINARY_DIR};KV_SOURCE=${CMAKE_SOURCE_DIR};KV_WINE_GROUP=${group}")
  # Without a release built (no archive in dist/) the archive's test exits
  # 77 and shows as skipped, not passed.
  if(name STREQUAL release_archive)
    set_tests_properties(wine.${name} PROPERTIES SKIP_RETURN_CODE 77)
  endif()
  set_tests_properties(wine.${name} PROPERTIES RESOURCE_LOCK wine-${group})
endforeach()
