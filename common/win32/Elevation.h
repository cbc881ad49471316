// Administrator rights on demand: whether this process has them, and an
// elevated copy of a program started through the shell's "runas" verb and
// waited for (the way installers ask for rights only for the step that
// needs them). Wine runs every program elevated, so only the elevated copy's
// own part can be watched there.
#pragma once

#include <windows.h>

#include <string>

namespace kv {

// True when the process token is elevated, and on systems without UAC
// (before Windows Vista), where rights are simply what the account has.
bool ProcessIsElevated();

struct ElevatedRun {
  enum class State { Ran, Refused, Failed } state = State::Failed;
  DWORD exitCode = 0;
  DWORD error = 0;  // the shell's error when it did not start
};

// Starts `program` with `parameters` elevated, as an executable whatever
// its extension (a .scr has no "runas" verb of its own), and waits for it.
ElevatedRun RunElevatedAndWait(HWND owner, const std::wstring& program, const std::wstring& parameters);

}  // namespace kv
