// The program-wide name and title of the screen saver, and the start-up
// values from its command line.
//
// The name ("SCREENSAVER") is what the single-instance guard builds its
// registered window message from; the title ("Kestrano") is set in saver
// mode only and names the saver's window.
#pragma once

#include <string>

#include "saver/run/CommandLine.h"

namespace kv {

const std::wstring& ApplicationName();
void SetApplicationName(const std::wstring& name);

const std::wstring& ApplicationTitle();
void SetApplicationTitle(const std::wstring& title);

// RunMode, ParentHandle and StartForegroundWindow as parsed at start-up;
// they never change afterwards.
const StartupArgs& StartupArguments();
void SetStartupArguments(const StartupArgs& args);

}  // namespace kv
