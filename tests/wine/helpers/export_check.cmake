# export_check.exe: runs TResourceExport against resources of its own, with
# the real file operations and with faults put in (tests/wine/test_resource_export.sh).
set(export_check_rc ${CMAKE_BINARY_DIR}/generated/export_check.rc)
file(GENERATE OUTPUT ${export_check_rc}
     CONTENT "PAYLOAD SETUPDATA \"${CMAKE_CURRENT_LIST_DIR}/export_check.cpp\"\n")
add_executable(export_check
  ${CMAKE_CURRENT_LIST_DIR}/export_check.cpp ${CMAKE_SOURCE_DIR}/setup/ResourceExport.cpp ${export_check_rc})
kv_include_root(export_check PRIVATE setup)
target_link_libraries(export_check PRIVATE kv_common_win32)
target_link_options(export_check PRIVATE ${KV_STATIC_LINK} -municode)
