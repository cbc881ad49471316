// Test stand-ins for system libraries the saver calls on Windows 9x.
//
// Every call is recorded as one line in the file named by KV_FAKE_LOG.
// VerifyScreenSavePwd answers true when the file named by KV_FAKE_ANSWER
// begins with "1" (a file, so that a test can change the answer while the
// saver runs).
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

void Record(const char* line) {
  char path[MAX_PATH + 1] = {};
  DWORD n = GetEnvironmentVariableA("KV_FAKE_LOG", path, sizeof(path));
  if (n == 0 || n > MAX_PATH) return;
  HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line, static_cast<DWORD>(strlen(line)), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

#if defined(KV_FAKE_PASSWORD_CPL)
extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND window) {
  bool right = false;
  char path[MAX_PATH + 1] = {};
  DWORD n = GetEnvironmentVariableA("KV_FAKE_ANSWER", path, sizeof(path));
  if (n > 0 && n <= MAX_PATH) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      char first = 0;
      DWORD got = 0;
      right = ReadFile(file, &first, 1, &got, nullptr) && got == 1 && first == '1';
      CloseHandle(file);
    }
  }
  // Whether the cursor shows while the password is asked for.
  CURSORINFO cursor = {};
  cursor.cbSize = sizeof(cursor);
  GetCursorInfo(&cursor);
  char line[128];
  snprintf(line, sizeof(line), "VerifyScreenSavePwd %llu cursor %d answer %d\r\n",
           static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)),
           (cursor.flags & CURSOR_SHOWING) ? 1 : 0, right ? 1 : 0);
  Record(line);
  // Only the low byte counts: a true answer with other bits set must still count.
  return right ? 0x101 : 0x100;
}
#elif defined(KV_FAKE_MPR)
extern "C" __declspec(dllexport) DWORD WINAPI PwdChangePasswordA(LPCSTR regKeyName, HWND owner, DWORD reserved1,
                                                                 DWORD reserved2) {
  char line[256];
  snprintf(line, sizeof(line), "PwdChangePasswordA %s %llu %lu %lu\r\n", regKeyName ? regKeyName : "(null)",
           static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(owner)),
           static_cast<unsigned long>(reserved1), static_cast<unsigned long>(reserved2));
  Record(line);
  return 0;
}
#else
// The library is there, the entry is not.
extern "C" __declspec(dllexport) DWORD WINAPI SomethingElse() {
  Record("SomethingElse\r\n");
  return 0;
}
#endif

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) Record("loaded\r\n");
  return TRUE;
}
