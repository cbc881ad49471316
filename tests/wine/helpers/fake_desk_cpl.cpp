// Test stand-in for desk.cpl's InstallScreenSaver, as rundll32 calls it
// ("rundll32.exe desk.cpl,InstallScreenSaver FILE"): it sets the user's
// screen saver (HKCU\Control Panel\Desktop, SCRNSAVE.EXE) to the file it is
// handed, as Windows' own does (learn.microsoft.com: "SCRNSAVE.EXE" of
// Control Panel\Desktop, Change Method), and does not open Screen Saver
// Settings, which Wine does not have.
#include <windows.h>

#include <cwchar>

extern "C" __declspec(dllexport) void CALLBACK InstallScreenSaverW(HWND, HINSTANCE, LPWSTR commandLine, int) {
  if (!commandLine || !*commandLine) return;
  const DWORD bytes = static_cast<DWORD>((wcslen(commandLine) + 1) * sizeof(wchar_t));
  RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"SCRNSAVE.EXE", REG_SZ, commandLine, bytes);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
