// Joining a directory and a file name the way Windows paths want it.
#pragma once

#include <string>

namespace kv {

// dir + "\" + name, with no second backslash when dir already ends with one.
std::wstring JoinPath(const std::wstring& dir, const std::wstring& name);

}  // namespace kv
