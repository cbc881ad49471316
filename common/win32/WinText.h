// Text between the portable code's UTF-8 and the wide Windows API.
#pragma once

#include <string>
#include <string_view>

namespace kv {

// UTF-8 to UTF-16; empty for empty input or text Windows cannot convert.
std::wstring Utf8ToWide(std::string_view utf8);
// UTF-16 to UTF-8; empty for empty input or text Windows cannot convert.
std::string WideToUtf8(std::wstring_view text);

}  // namespace kv
