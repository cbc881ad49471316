#include "saver/run/win32/SystemLibrary.h"

#include "saver/base/PathJoin.h"

namespace kv {

std::wstring SystemDirectoryFile(const wchar_t* name) {
  wchar_t dir[MAX_PATH + 1] = {};
  UINT n = GetSystemDirectoryW(dir, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return name;  // cannot happen on a working system
  return JoinPath(dir, name);
}

}  // namespace kv
