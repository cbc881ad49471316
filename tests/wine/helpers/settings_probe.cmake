# settings_probe.exe: loads and saves the settings through the saver's own
# registry code, carrying the saver's version resource, so that the Wine
# tests can check what the saver writes before its dialog exists.
add_executable(settings_probe
  ${CMAKE_CURRENT_LIST_DIR}/settings_probe.cpp
  ${CMAKE_SOURCE_DIR}/saver/config/win32/RegistrySettings.cpp
  ${CMAKE_SOURCE_DIR}/saver/config/win32/VersionInfo.cpp
  ${CMAKE_SOURCE_DIR}/saver/win32/version.rc)
target_include_directories(settings_probe PRIVATE ${CMAKE_SOURCE_DIR})
target_link_options(settings_probe PRIVATE ${KV_STATIC_LINK} -municode)
target_link_libraries(settings_probe PRIVATE kv_core advapi32 version)
