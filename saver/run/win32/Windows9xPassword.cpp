#include "saver/run/win32/Windows9xPassword.h"

#include "saver/run/win32/SystemLibrary.h"

namespace kv {
namespace {

bool IsNtPlatform() {
  // GetVersionEx is the call that still reports the platform (Windows 9x or
  // NT); the newer helpers know only NT.
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExW(&info)) return true;
#pragma GCC diagnostic pop
  return info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

}  // namespace

bool Windows9xPasswordWanted() {
  if (IsNtPlatform()) return false;
  HKEY desktop = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\desktop", 0, KEY_READ, &desktop) != ERROR_SUCCESS) return false;
  DWORD value = 0, type = 0, size = sizeof(value);
  const LONG read =
      RegQueryValueExW(desktop, L"ScreenSaveUsePassword", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(desktop);
  return read == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value) && value != 0;
}

bool Windows9xPasswordRight(HWND window) {
  using VerifyScreenSavePwdFn = BOOL(WINAPI*)(HWND);
  const ScopedLibrary library(SystemDirectoryFile(L"PASSWORD.CPL"));
  auto verify = library.Entry<VerifyScreenSavePwdFn>("VerifyScreenSavePwd");
  return !verify || (verify(window) & 0xFF) != 0;
}

}  // namespace kv
