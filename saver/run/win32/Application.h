// The program-wide name and title of the screen saver.
//
// The name ("SCREENSAVER") is what the single-instance guard builds its
// registered window message from; the title ("Kestrano") is set in saver
// mode only and names the saver's window.
#pragma once

#include <string>

namespace kv {

const std::wstring& ApplicationName();
void SetApplicationName(const std::wstring& name);

const std::wstring& ApplicationTitle();
void SetApplicationTitle(const std::wstring& title);

}  // namespace kv
