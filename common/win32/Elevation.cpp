#include "common/win32/Elevation.h"

#include <shellapi.h>

namespace kv {

bool ProcessIsElevated() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return true;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  const BOOL known = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
  CloseHandle(token);
  return !known || elevation.TokenIsElevated != 0;
}

ElevatedRun RunElevatedAndWait(HWND owner, const std::wstring& program, const std::wstring& parameters) {
  ElevatedRun run;
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // The "runas" verb of the exefile class, whatever the file's own type
  // (learn.microsoft.com: SHELLEXECUTEINFO, SEE_MASK_CLASSNAME and the "runas" verb).
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_CLASSNAME | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpClass = L"exefile";
  info.hwnd = owner;
  info.lpVerb = L"runas";
  info.lpFile = program.c_str();
  info.lpParameters = parameters.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) {
    run.error = GetLastError();
    run.state = run.error == ERROR_CANCELLED ? ElevatedRun::State::Refused : ElevatedRun::State::Failed;
    return run;
  }
  if (!info.hProcess) return run;  // started, but nothing to wait for: no result
  if (owner) {
    // Like a modal dialog: the owner keeps painting but takes no input.
    const BOOL wasDisabled = EnableWindow(owner, FALSE);
    while (MsgWaitForMultipleObjects(1, &info.hProcess, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    if (!wasDisabled) EnableWindow(owner, TRUE);
  } else {
    WaitForSingleObject(info.hProcess, INFINITE);
  }
  if (GetExitCodeProcess(info.hProcess, &run.exitCode)) run.state = ElevatedRun::State::Ran;
  CloseHandle(info.hProcess);
  return run;
}

}  // namespace kv
