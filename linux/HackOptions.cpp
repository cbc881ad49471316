#include "linux/HackOptions.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "saver/config/SettingOptions.h"
#include "saver/config/SettingsTable.h"

namespace kv {

namespace {

// Earlier versions of the program took "Monitors" as --monitors; the
// player's name for it is --monitor-mode.
const SettingRow* SettingForHackOption(const std::string& option) {
  return SettingForOption(option == "--monitors" ? "--monitor-mode" : option);
}

}  // namespace

unsigned long ParseWindowId(const std::string& text) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  errno = 0;
  char* end = nullptr;
  // strtoul would take a sign or leading blanks; a window id has neither.
  const bool plain = !digits.empty() && std::isxdigit(static_cast<unsigned char>(digits[0]));
  const unsigned long long value = plain ? std::strtoull(digits.c_str(), &end, hex ? 16 : 10) : 0;
  if (!plain || *end != '\0' || errno == ERANGE || value == 0 || value > 0xFFFFFFFFull)
    throw OptionError("'" + text + "' is no window id (a number such as 12582919 or 0xc00007)");
  return static_cast<unsigned long>(value);
}

HackOptions ParseHackOptions(int argc, const char* const* argv, const char* xscreensaverWindow) {
  HackOptions o;
  bool explicitWindow = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // XScreenSaver's spelling: -root, -window-id, -fps.
    if (arg.size() > 2 && arg[0] == '-' && arg[1] != '-') arg = "-" + arg;
    if (arg == "--help" || arg == "-h") {
      o.help = true;
      continue;
    }
    if (arg == "--root") {
      o.root = true;
      continue;
    }
    if (arg == "--fps") {
      o.fps = true;
      continue;
    }
    const SettingRow* setting = SettingForHackOption(arg);
    if (!setting && arg != "--window-id") throw OptionError("unknown option: " + std::string(argv[i]));
    if (i + 1 >= argc) throw OptionError(arg + " wants a value");
    const std::string value = argv[++i];
    if (setting) {
      try {
        SetSettingValue(*setting, o.settings, ParseSettingOption(*setting, value));
      } catch (const OptionValueError& e) {
        throw OptionError(e.what());
      }
    } else {
      o.windowId = ParseWindowId(value);
      o.hasWindowId = explicitWindow = true;
    }
  }
  // XScreenSaver names its window here; with -root it means the virtual
  // root that covers the screen, so it wins over the real root too.
  if (!explicitWindow && xscreensaverWindow && *xscreensaverWindow) {
    o.windowId = ParseWindowId(xscreensaverWindow);
    o.hasWindowId = true;
  }
  return o;
}

std::string HackHelpText() {
  return "Usage: kestrano-vexa [options]\n"
         "\n"
         "Narrow-gauge trains drive across the screen on tracks that are laid and\n"
         "removed again. Started by hand it opens a window of its own (Escape, q or\n"
         "closing the window end it); as an XScreenSaver hack it draws where it is told.\n"
         "Every option may also be written with one dash (-root, -fps).\n"
         "\n"
         "Where:\n"
         "  --root                 the root window (XScreenSaver's window when it\n"
         "                         names one in XSCREENSAVER_WINDOW)\n"
         "  --window-id ID         that window; ID decimal or 0x hexadecimal; the\n"
         "                         environment variable XSCREENSAVER_WINDOW means the same\n"
         "  --fps                  print frames per second, steps per second, pace\n"
         "                         and CPU load once a second, and show them in the window\n"
         "  --help                 this text\n"
         "\n"
         "Settings (as the headless player names them; defaults in brackets):\n" +
         SettingOptionsHelp(SaverSettings{}) +
         "  --monitors N           the same as --monitor-mode N\n";
}

}  // namespace kv
