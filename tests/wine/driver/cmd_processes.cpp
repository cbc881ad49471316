// Driver commands that run and watch processes.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>

#include "tests/wine/driver/Driver.h"

namespace kvdriver {
namespace {

// ---------------------------------------------------------------- processes

int RunWatchCmd(const Args& args) {
  Options o = ParseOptions(args, {L"--timeout"});
  if (o.positional.empty()) BadUsage(L"run-watch [--timeout MS] PROGRAM [ARGS...]");
  std::wstring cmd;
  for (const std::wstring& a : o.positional) {
    if (!cmd.empty()) cmd += L' ';
    cmd += L'"' + a + L'"';
  }
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    PrintLine(L"cannot start");
    return 1;
  }
  std::set<HWND> seen;
  std::vector<std::wstring> classes;
  DWORD deadline = GetTickCount() + static_cast<DWORD>(o.Num(L"--timeout", 10000));
  bool ended = false;
  // Watch the process's top-level windows until it ends; a short poll
  // interval catches windows that live only briefly.
  for (;;) {
    for (HWND w : Windows(nullptr)) {
      if (ProcessOf(w) == pi.dwProcessId && seen.insert(w).second) classes.push_back(ClassOf(w));
    }
    if (WaitForSingleObject(pi.hProcess, 2) == WAIT_OBJECT_0) {
      ended = true;
      break;
    }
    if (static_cast<int32_t>(GetTickCount() - deadline) >= 0) break;
  }
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  if (!ended) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  PrintLine(ended ? L"exit " + std::to_wstring(code) : std::wstring(L"exit running"));
  PrintLine(L"windows " + std::to_wstring(seen.size()));
  for (const std::wstring& c : classes) PrintLine(L"class " + c);
  return ended ? 0 : 1;
}
KV_DRIVER_COMMAND(L"run-watch",
                  L"[--timeout MS=10000] PROGRAM [ARGS...]: runs the program, watching for its top-level "
                  L"windows; prints 'exit N' (or 'exit running', then ends it: exit 1), 'windows N' and a "
                  L"'class C' line for each",
                  RunWatchCmd);

}  // namespace
}  // namespace kvdriver
