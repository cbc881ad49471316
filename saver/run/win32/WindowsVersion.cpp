#include "saver/run/win32/WindowsVersion.h"

#include <windows.h>

namespace kv {
namespace {

// Looked up at run time, as ntdll's exports are not in the import
// libraries.
FARPROC NtdllEntry(const char* name) {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll ? GetProcAddress(ntdll, name) : nullptr;
}

}  // namespace

uint32_t WindowsBuildNumber() {
  using GetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  auto get = reinterpret_cast<GetVersionFn>(reinterpret_cast<void*>(NtdllEntry("RtlGetVersion")));
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  if (!get || get(&info) != 0) return 0;
  return info.dwBuildNumber;
}

bool RunningOnWine() {
  static const bool wine = NtdllEntry("wine_get_version") != nullptr;
  return wine;
}

}  // namespace kv
