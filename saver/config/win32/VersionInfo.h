// The version text read from a program file's version resource, so that
// what the dialog shows and the settings record always matches the build.
#pragma once

#include <string>

namespace kv {

// Of the running program. mainPart: "2.10"; otherwise the build, "248".
// "?" when the version resource cannot be read.
std::wstring GetVersionText(bool mainPart);

// The same for any program file.
std::wstring GetVersionTextOf(const std::wstring& path, bool mainPart);

}  // namespace kv
