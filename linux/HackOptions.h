// The command line of the X11 program: where to draw, the show's settings
// (from the settings table, as the headless player names them) and the
// frame-rate display. Every option may also be spelt with a single dash
// (-root, -window-id, -fps), as XScreenSaver and its settings program do.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "saver/config/OptionHelp.h"
#include "saver/config/Settings.h"

namespace kv {

struct HackOptions {
  SaverSettings settings;
  bool root = false;            // --root: the (virtual) root window
  bool hasWindowId = false;     // --window-id or XSCREENSAVER_WINDOW
  unsigned long windowId = 0;
  bool fullScreen = false;      // --full-screen: a window of its own over the screen
  bool fps = false;             // --fps: print frames per second and pace
  bool wayland = false;         // --wayland: on the Wayland compositor, every output
  bool help = false;
  bool version = false;
  std::vector<std::string> warnings;  // numbers taken as the nearest in range
};

// Raised for an unknown option or a value the program cannot use; the text
// says which. The program then ends with kUsageExitCode.
class OptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A window id as X clients write it: decimal, or hexadecimal after 0x.
// Raises OptionError for anything else, for 0 and for values above 32 bits.
unsigned long ParseWindowId(const std::string& text);

// Parses argv; `xscreensaverWindow` is the environment variable of that
// name (nullptr when unset). An explicit --window-id wins over it.
HackOptions ParseHackOptions(int argc, const char* const* argv, const char* xscreensaverWindow);

// What the show is (also XScreenSaver's settings program says so), and how
// the program runs it; the help and the manual page give both.
extern const char kHackShowDescription[];
extern const char kHackRunDescription[];

// The program's own options (where to draw, --fps, --help, --version) and
// the settings' options, as the help and the manual page list them.
std::vector<OptionHelp> HackOwnOptions();
std::vector<OptionHelp> HackSettingOptions();

// The --help text.
std::string HackHelpText();

// The --version line.
std::string HackVersionText();

}  // namespace kv
