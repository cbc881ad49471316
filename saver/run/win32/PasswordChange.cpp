// Password change (Windows 9x): the system's multiple-provider router shows
// its own dialog and stores the screen-saver password; the saver only hands
// it the provider name and the control panel's window.
#include <windows.h>

#include "saver/run/win32/RunModes.h"
#include "saver/run/win32/SystemLibrary.h"

namespace kv {

void RunChangePassword(uint32_t parentHandle) {
  using PwdChangePasswordFn = DWORD(WINAPI*)(LPCSTR regKeyName, HWND owner, DWORD reserved1, DWORD reserved2);
  ScopedLibrary mpr(SystemDirectoryFile(L"MPR.DLL"));
  // A system without the library or the entry (every NT system) has no
  // such password: nothing to do, and nothing to say.
  auto change = mpr.Entry<PwdChangePasswordFn>("PwdChangePasswordA");
  if (!change) return;
  change("SCRSAVE", reinterpret_cast<HWND>(static_cast<uintptr_t>(parentHandle)), 0, 0);
}

}  // namespace kv
