# A stand-in for Windows' desk.cpl, which Wine lacks: its InstallScreenSaver
# entry (what the "install" verb of .scr files and the per-user Start-menu
# entry run through rundll32) makes the saver it is handed the screen saver.
# The per-user setup test copies it into the prefix's system directory.
add_library(fake_desk_cpl SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_desk_cpl.cpp)
target_link_options(fake_desk_cpl PRIVATE ${KV_STATIC_LINK})
target_link_libraries(fake_desk_cpl PRIVATE advapi32)
set_target_properties(fake_desk_cpl PROPERTIES PREFIX "" OUTPUT_NAME "desk" SUFFIX ".cpl"
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/fakes)
