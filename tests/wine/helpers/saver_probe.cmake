# saver_probe.exe: runs the saver window's frame timer and single-instance
# guard on their own, with the saver's own sources, for checks that the
# whole program cannot show from outside.
add_executable(saver_probe ${CMAKE_CURRENT_LIST_DIR}/saver_probe.cpp)
target_link_options(saver_probe PRIVATE ${KV_STATIC_LINK} -municode)
target_link_libraries(saver_probe PRIVATE kv_run_win32)
