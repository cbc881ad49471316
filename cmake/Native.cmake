# Native build: the X11 program and the headless player; with KV_TESTS (the
# default) also the unit tests, the benchmarks and the tools the tests use.
# The linux preset turns it off: then only zlib and the X11 libraries are
# needed.
option(KV_TESTS "Build the tests, the benchmarks and the tools they use (GoogleTest, Google Benchmark, libpng)" ON)
find_package(X11 REQUIRED)
if(NOT X11_Xext_FOUND OR NOT X11_Xinerama_FOUND OR NOT X11_Xrandr_FOUND)
  message(FATAL_ERROR "kestrano-vexa needs libxext-dev, libxinerama-dev and libxrandr-dev (scripts/install-deps.sh linux)")
endif()
if(KV_TESTS)
  find_package(GTest REQUIRED)
  find_package(benchmark REQUIRED)
  find_package(PNG REQUIRED)
  include(GoogleTest)
endif()

# The one version number, for --version and the manual page.
add_library(kv_version INTERFACE)
target_compile_definitions(kv_version INTERFACE KV_VERSION="${PROJECT_VERSION}")

add_executable(kestrano-play ${CMAKE_SOURCE_DIR}/tools/kestrano-play/main.cpp
                             ${CMAKE_SOURCE_DIR}/tools/kestrano-play/PlayOptions.cpp)
kv_include_root(kestrano-play PRIVATE tools/kestrano-play)
target_link_libraries(kestrano-play PRIVATE kv_run kv_pictures kv_version)
add_test(NAME player.pixel_size_lowered
         COMMAND ${CMAKE_COMMAND} -DPLAYER=$<TARGET_FILE:kestrano-play> -DOUT=${CMAKE_BINARY_DIR}/player-pixel-size
                 -P ${CMAKE_SOURCE_DIR}/tests/native/player_pixel_size.cmake)

if(KV_TESTS)
  # The tests' own sources are built for a quick compile: GoogleTest's
  # macros and std::regex, fully optimised and with full debugging
  # information, took most of the native build's time; at -O1 with line
  # tables (still enough for a failure's backtrace) they compile in about
  # half the time, and the tests that hash pictures in their own loops stay
  # quick (-Og made those several times slower). The code under test (the
  # libraries, and the program sources the X11 tests compile in) keeps the
  # build's flags.
  set(KV_TEST_SOURCE_OPTIONS -O1 -g1)
  file(GLOB KV_NATIVE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/native/*.cpp)
  set_source_files_properties(${KV_NATIVE_TESTS} PROPERTIES COMPILE_OPTIONS "${KV_TEST_SOURCE_OPTIONS}")
  add_executable(kv_tests ${KV_NATIVE_TESTS})
  target_compile_definitions(kv_tests PRIVATE KV_PLAYER_PATH="$<TARGET_FILE:kestrano-play>"
                                              KV_DOCS_TRAINS="${CMAKE_SOURCE_DIR}/docs/trains"
                                              # the configuration dialog's resources and their ids
                                              KV_DIALOG_RC="${CMAKE_SOURCE_DIR}/saver/win32/dialog.rc"
                                              KV_DIALOG_IDS="${CMAKE_SOURCE_DIR}/saver/config/DialogIds.h"
                                              # the picture generator's copy of the train list
                                              KV_PICGEN_COMPOSE="${CMAKE_SOURCE_DIR}/tools/picgen/compose.py")
  target_link_libraries(kv_tests PRIVATE kv_run kv_common kv_pictures kv_test_support kv_version PNG::PNG GTest::gtest GTest::gtest_main)
  add_dependencies(kv_tests kestrano-play)
  gtest_discover_tests(kv_tests DISCOVERY_TIMEOUT 60)

  # The screen sampler the Wine tests watch the saver's screen with (X11 and
  # its shared-memory extension).
  add_executable(screen-sampler ${CMAKE_SOURCE_DIR}/tools/screen-sampler/main.cpp)
  target_link_libraries(screen-sampler PRIVATE X11::X11 X11::Xext)
  # What a running show costs, whole train by whole train (for the notes).
  if(TARGET X11::Xdamage)
    add_executable(cost-meter ${CMAKE_SOURCE_DIR}/tools/cost-meter/main.cpp)
    target_link_libraries(cost-meter PRIVATE X11::X11 X11::Xdamage)
  endif()

  file(GLOB KV_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
  add_executable(kestrano-bench ${KV_BENCH_SOURCES})
  target_link_libraries(kestrano-bench PRIVATE kv_run kv_pictures kv_test_support benchmark::benchmark benchmark::benchmark_main PNG::PNG)
endif()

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
# XScreenSaver looks for hacks and for their settings descriptions, stripped;
# its settings description and manual page are written at build time from
# its own option table (linux/docs/).
# The same program is the Wayland client (linux/wayland/, cmake/Wayland.cmake).
include(${CMAKE_SOURCE_DIR}/cmake/Wayland.cmake)
file(GLOB KV_LINUX_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/linux/*.cpp ${CMAKE_SOURCE_DIR}/linux/wayland/*.cpp)
add_executable(kestrano-vexa ${KV_LINUX_SOURCES})
kv_include_root(kestrano-vexa PRIVATE linux)
target_link_libraries(kestrano-vexa PRIVATE kv_run kv_pictures kv_version X11::X11 X11::Xext X11::Xinerama X11::Xrandr
                                            kv_wayland_glue)

add_executable(kestrano-vexa-docs ${CMAKE_SOURCE_DIR}/linux/docs/make_docs.cpp ${CMAKE_SOURCE_DIR}/linux/docs/HackDocs.cpp
                                  ${CMAKE_SOURCE_DIR}/linux/HackOptions.cpp)
kv_include_root(kestrano-vexa-docs PRIVATE linux)
target_link_libraries(kestrano-vexa-docs PRIVATE kv_config kv_version)
set(KV_HACK_XML ${CMAKE_BINARY_DIR}/generated/kestrano-vexa.xml)
set(KV_HACK_MAN ${CMAKE_BINARY_DIR}/generated/kestrano-vexa.6)
set(KV_HACK_DESKTOP ${CMAKE_BINARY_DIR}/generated/kestrano-vexa.desktop)
set(KV_HACK_ICON ${CMAKE_BINARY_DIR}/generated/kestrano-vexa.png)
set(KV_SAVER_ICON ${CMAKE_SOURCE_DIR}/saver/win32/saver.ico)
add_custom_command(OUTPUT ${KV_HACK_XML} ${KV_HACK_MAN} ${KV_HACK_DESKTOP} ${KV_HACK_ICON}
                   COMMAND kestrano-vexa-docs ${KV_HACK_XML} ${KV_HACK_MAN} ${KV_HACK_DESKTOP} ${KV_SAVER_ICON}
                           ${KV_HACK_ICON}
                   DEPENDS kestrano-vexa-docs ${KV_SAVER_ICON}
                   COMMENT "Writing the settings description, the manual page and the menu entry of kestrano-vexa")
add_custom_target(kestrano-vexa-described ALL DEPENDS ${KV_HACK_XML} ${KV_HACK_MAN} ${KV_HACK_DESKTOP} ${KV_HACK_ICON})

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Install prefix" FORCE)
endif()
install(TARGETS kestrano-vexa DESTINATION libexec/xscreensaver)
# The build keeps its debugging symbols; the installed program does without
# them (some 6 MB against some 0.4 MB).
install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/libexec/xscreensaver/kestrano-vexa\"
                COMMAND_ERROR_IS_FATAL ANY)")
install(FILES ${KV_HACK_XML} DESTINATION share/xscreensaver/config)
install(FILES ${KV_HACK_MAN} DESTINATION share/man/man6)
# The program by its name for a user (and the menu entry): a link beside the
# helper to where XScreenSaver looks for it.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated/bin)
file(CREATE_LINK ../libexec/xscreensaver/kestrano-vexa ${CMAKE_BINARY_DIR}/generated/bin/kestrano-vexa SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/generated/bin/kestrano-vexa DESTINATION bin)
install(FILES ${KV_HACK_DESKTOP} DESTINATION share/applications)
install(FILES ${KV_HACK_ICON} DESTINATION share/icons/hicolor/256x256/apps)
# The helper's page is the program's (a section of it).
file(WRITE ${CMAKE_BINARY_DIR}/generated/kestrano-vexa-xscreensaver.6 ".so man6/kestrano-vexa.6\n")
install(FILES ${CMAKE_BINARY_DIR}/generated/kestrano-vexa-xscreensaver.6 DESTINATION share/man/man6)
file(WRITE ${CMAKE_BINARY_DIR}/generated/kestrano-vexa-idle.6 ".so man6/kestrano-vexa.6\n")
install(FILES ${CMAKE_BINARY_DIR}/generated/kestrano-vexa-idle.6 DESTINATION share/man/man6)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/linux/kestrano-vexa-xscreensaver DESTINATION bin)

if(KV_TESTS)
  # Its tests: each starts a private Xvfb; as root also Xorg with two
  # monitors and the real XScreenSaver.
  file(GLOB KV_X11_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/x11/*.cpp)
  set_source_files_properties(${KV_X11_TESTS} PROPERTIES COMPILE_OPTIONS "${KV_TEST_SOURCE_OPTIONS}")
  add_executable(kv_x11_tests ${KV_X11_TESTS} ${CMAKE_SOURCE_DIR}/linux/HackOptions.cpp
                              ${CMAKE_SOURCE_DIR}/linux/RefreshRate.cpp ${CMAKE_SOURCE_DIR}/linux/docs/HackDocs.cpp
                              ${CMAKE_SOURCE_DIR}/tools/kestrano-play/PlayOptions.cpp)
  target_compile_definitions(kv_x11_tests PRIVATE KV_HACK_PATH="$<TARGET_FILE:kestrano-vexa>"
                                                 KV_TEST_DIR="${CMAKE_SOURCE_DIR}/tests/x11"
                                                 KV_PLAYER_PATH="$<TARGET_FILE:kestrano-play>"
                                                 KV_HACK_XML="${KV_HACK_XML}" KV_HACK_MAN="${KV_HACK_MAN}"
                                                 KV_HACK_DESKTOP="${KV_HACK_DESKTOP}" KV_HACK_ICON="${KV_HACK_ICON}"
                                                 KV_XSS_SCRIPT="${CMAKE_SOURCE_DIR}/linux/kestrano-vexa-xscreensaver")
  kv_include_root(kv_x11_tests PRIVATE linux tests/x11 tools/kestrano-play)
  target_link_libraries(kv_x11_tests PRIVATE kv_run kv_version X11::X11 X11::Xrandr GTest::gtest GTest::gtest_main)
  add_dependencies(kv_x11_tests kestrano-vexa kestrano-play kestrano-vexa-described)
  gtest_discover_tests(kv_x11_tests DISCOVERY_TIMEOUT 60 PROPERTIES RUN_SERIAL TRUE)
endif()

# GNOME's way to the show after idle time: a small program on the session
# bus (libdbus) that runs the installed show when GNOME's idle monitor fires.
pkg_check_modules(DBUS REQUIRED IMPORTED_TARGET dbus-1)
add_executable(kestrano-vexa-idle ${CMAKE_SOURCE_DIR}/linux/idle/main.cpp ${CMAKE_SOURCE_DIR}/linux/idle/IdleOptions.cpp)
kv_include_root(kestrano-vexa-idle PRIVATE linux)
target_compile_definitions(kestrano-vexa-idle PRIVATE
                           KV_INSTALLED_HACK="${CMAKE_INSTALL_PREFIX}/libexec/xscreensaver/kestrano-vexa")
target_link_libraries(kestrano-vexa-idle PRIVATE kv_config kv_version PkgConfig::DBUS)
install(TARGETS kestrano-vexa-idle DESTINATION bin)
install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/kestrano-vexa-idle\"
                COMMAND_ERROR_IS_FATAL ANY)")

if(KV_TESTS)
  # The Wayland tests: each runs a headless sway of its own as a throw-away
  # user, so they run side by side. The pure parts (placement, switches) are
  # table tests in the same program, and so is the seat's input, against a
  # compositor in the test's own process.
  add_executable(kv-virtual-pointer ${CMAKE_SOURCE_DIR}/tests/wayland/virtual_pointer.c ${KV_WAYLAND_TEST_GLUE})
  target_include_directories(kv-virtual-pointer PRIVATE ${KV_WAYLAND_GLUE_DIR})
  target_link_libraries(kv-virtual-pointer PRIVATE PkgConfig::WAYLAND_CLIENT)
  file(GLOB KV_WAYLAND_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wayland/*.cpp)
  set_source_files_properties(${KV_WAYLAND_TESTS} PROPERTIES COMPILE_OPTIONS "${KV_TEST_SOURCE_OPTIONS}")
  add_executable(kv_wayland_tests ${KV_WAYLAND_TESTS} ${CMAKE_SOURCE_DIR}/linux/wayland/OutputPlacement.cpp
                                  ${CMAKE_SOURCE_DIR}/linux/wayland/WaylandSwitches.cpp
                                  ${CMAKE_SOURCE_DIR}/linux/wayland/WaylandSeat.cpp
                                  ${CMAKE_SOURCE_DIR}/linux/idle/IdleOptions.cpp
                                  ${CMAKE_SOURCE_DIR}/linux/HackOptions.cpp)
  target_compile_definitions(kv_wayland_tests PRIVATE KV_HACK_PATH="$<TARGET_FILE:kestrano-vexa>"
                                                     KV_PLAYER_PATH="$<TARGET_FILE:kestrano-play>"
                                                     KV_POINTER_PATH="$<TARGET_FILE:kv-virtual-pointer>"
                                                     KV_IDLE_PATH="$<TARGET_FILE:kestrano-vexa-idle>")
  kv_include_root(kv_wayland_tests PRIVATE linux tests/wayland)
  # The seat's test runs a small compositor in its own process (libwayland-server).
  pkg_check_modules(WAYLAND_SERVER REQUIRED IMPORTED_TARGET wayland-server)
  target_link_libraries(kv_wayland_tests PRIVATE kv_run kv_config kv_version PNG::PNG GTest::gtest GTest::gtest_main
                                                 PkgConfig::WAYLAND_CLIENT PkgConfig::WAYLAND_SERVER)
  add_dependencies(kv_wayland_tests kestrano-vexa kestrano-play kv-virtual-pointer kestrano-vexa-idle)
  gtest_discover_tests(kv_wayland_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS wayland)
endif()
