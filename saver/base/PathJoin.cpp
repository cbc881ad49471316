#include "saver/base/PathJoin.h"

namespace kv {

std::wstring JoinPath(const std::wstring& dir, const std::wstring& name) {
  if (!dir.empty() && dir.back() == L'\\') return dir + name;
  return dir + L"\\" + name;
}

}  // namespace kv
