// The screen saver's command line: which run mode, which window handle.
//
// Windows starts a saver with a switch (/s, /c, /p <hwnd>, /a <hwnd>) and our
// own uninstall entry adds /u. Parsing is portable; the one thing it needs
// from the window system, the current foreground window, comes through
// ForegroundWindowSource so that native tests can supply it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

enum class RunMode : uint8_t {
  ConfigPlain = 0,
  Config = 1,
  Saver = 2,
  NoAction = 3,
  Preview = 4,
  ChangePassword = 5,
  Uninstall = 6,
};

class ForegroundWindowSource {
 public:
  virtual ~ForegroundWindowSource() = default;
  virtual uint64_t CurrentForegroundWindow() = 0;
};

struct StartupArgs {
  RunMode Mode = RunMode::ConfigPlain;
  uint32_t ParentHandle = 0;
  uint64_t StartForegroundWindow = 0;
};

// args are the arguments without the program name.
StartupArgs ParseCommandLine(const std::vector<std::string>& args, ForegroundWindowSource& foreground);

// A decimal handle text; 0 for anything that is not a whole number that fits
// an unsigned 32-bit handle (letters, empty text, negative numbers, overflow).
uint32_t HandleFromText(const std::string& text);

}  // namespace kv
