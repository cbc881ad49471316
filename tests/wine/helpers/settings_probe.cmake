# settings_probe.exe: loads and saves the settings through the saver's own
# registry code, carrying the saver's version resource, so that the Wine
# tests can check what the saver writes before its dialog exists.
add_executable(settings_probe
  ${CMAKE_CURRENT_LIST_DIR}/settings_probe.cpp
  ${KV_VERSION_RC})
target_link_options(settings_probe PRIVATE ${KV_STATIC_LINK} -municode)
target_link_libraries(settings_probe PRIVATE kv_config_win32)
