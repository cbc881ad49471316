# Stand-ins for the Windows 9x password services that the saver loads from
# the system directory: PASSWORD.CPL (VerifyScreenSavePwd) and MPR.DLL
# (PwdChangePasswordA), plus an MPR.DLL without that entry. The Wine tests
# copy them into the prefix's system directory; they answer from and record
# to files the tests name through the environment.
foreach(fake password_cpl mpr_dll mpr_dll_noentry)
  add_library(fake_${fake} SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_syslibs.cpp)
  target_link_options(fake_${fake} PRIVATE ${KV_STATIC_LINK})
  set_target_properties(fake_${fake} PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/fakes)
endforeach()
target_compile_definitions(fake_password_cpl PRIVATE KV_FAKE_PASSWORD_CPL)
target_compile_definitions(fake_mpr_dll PRIVATE KV_FAKE_MPR)
set_target_properties(fake_password_cpl PROPERTIES OUTPUT_NAME "PASSWORD" SUFFIX ".CPL")
set_target_properties(fake_mpr_dll PROPERTIES OUTPUT_NAME "MPR" SUFFIX ".DLL")
set_target_properties(fake_mpr_dll_noentry PROPERTIES OUTPUT_NAME "MPR-noentry" SUFFIX ".DLL")
