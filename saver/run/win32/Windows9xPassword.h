// The Windows 9x screen-saver password: on that platform the saver asks
// the system's password library (PASSWORD.CPL) before it ends, when the
// user has the password on. NT systems lock the session themselves.
#pragma once

#include <windows.h>

namespace kv {

// True outside the NT platform when "ScreenSaveUsePassword" under
// HKCU\Control Panel\desktop is a REG_DWORD other than 0 (missing, or not a
// number: no password). Read anew each time: the user may change it.
bool Windows9xPasswordWanted();

// Shows the system's password dialog for `window` and returns whether the
// right password was given. A library that is missing, or that lacks the
// entry, cannot check a password: true.
bool Windows9xPasswordRight(HWND window);

}  // namespace kv
