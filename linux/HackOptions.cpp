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
    if (arg == "--version") {
      o.version = true;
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
    if (arg == "--full-screen") {
      o.fullScreen = true;
      continue;
    }
    if (arg == "--wayland") {
      o.wayland = true;
      continue;
    }
    const SettingRow* setting = SettingForHackOption(arg);
    if (!setting && arg != "--window-id") throw OptionError("unknown option: " + std::string(argv[i]));
    if (i + 1 >= argc) throw OptionError(arg + " wants a value");
    const std::string value = argv[++i];
    if (setting) {
      try {
        SetSettingValue(*setting, o.settings, ParseSettingOption(*setting, value, o.warnings));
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

const char kHackShowDescription[] =
    "Narrow-gauge model-railway trains in pixel art drive across the screen on\n"
    "tracks that are laid or faded in and taken away again, with turning wheels,\n"
    "coupling rods, smoke, pantographs, a corner logo and a description plate.";

const char kHackRunDescription[] =
    "Started by hand it opens a window of its own (Escape, q or closing the\n"
    "window end it), or with --full-screen one over the whole screen that a\n"
    "key, a click or a move of the mouse ends; as an XScreenSaver hack it\n"
    "draws where it is told. Each monitor shows a show of its own unless told\n"
    "otherwise.";

std::vector<OptionHelp> HackOwnOptions() {
  return {
      {"--root", "draw on the root window (on XScreenSaver's window when\nit names one in XSCREENSAVER_WINDOW)"},
      {"--window-id ID", "draw into that window; ID decimal or 0x hexadecimal.\n"
                         "XSCREENSAVER_WINDOW in the environment means the same"},
      {"--full-screen", "a window of its own over the whole screen, without\n"
                        "the pointer; a key, a click or a move of the mouse by\n"
                        "10 pixels within a second ends it"},
      {"--wayland", "show on the Wayland compositor, over every output\n"
                    "(the default where WAYLAND_DISPLAY is set and no\n"
                    "X window is asked for)"},
      {"--fps", "print frames per second, steps per second, pace and\n"
                "CPU load once a second, and show them in the window,\n"
                "clear of the corner logo and the plate"},
      {"--help", "this text"},
      {"--version", "the version number"},
  };
}

std::vector<OptionHelp> HackSettingOptions() {
  std::vector<OptionHelp> options = SettingOptionsHelp(SaverSettings{});
  options.push_back({"--monitors N", "the same as --monitor-mode N"});
  return options;
}

std::string HackHelpText() {
  return std::string("Usage: kestrano-vexa [options]\n\n") + kHackShowDescription + "\n" + kHackRunDescription +
         "\n\nEvery option may also be written with one dash (-root, -fps).\n"
         "\n"
         "Where and how:\n" +
         FormatOptionHelp(HackOwnOptions()) +
         "\n"
         "The show (defaults and ranges in brackets; the speeds also take numbers\n"
         "below 1, each slower still; a number beyond what an option takes is\n"
         "taken as the nearest it takes, with a warning):\n" +
         FormatOptionHelp(HackSettingOptions());
}

std::string HackVersionText() { return std::string("kestrano-vexa ") + KV_VERSION; }

}  // namespace kv
