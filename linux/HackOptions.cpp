#include "linux/HackOptions.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace kv {

namespace {

enum class ValueKind { Number, Flag, TrackMethod };

// One option per setting, with the headless player's names and ranges.
struct SettingOption {
  const char* name;
  ValueKind kind;
  long low, high;
  void (*set)(HackOptions&, long);
  const char* help;
};

constexpr long kWide = 1000000;

const SettingOption kSettingOptions[] = {
    {"pause-darkness", ValueKind::Number, -kWide, kWide,
     [](HackOptions& o, long v) { o.settings.PauseDarkness = static_cast<int32_t>(v); },
     "dark pause between trains, seconds (1)"},
    {"speed-train-move", ValueKind::Number, -kWide, kWide,
     [](HackOptions& o, long v) { o.settings.SpeedTrainMove = static_cast<int32_t>(v); },
     "track and train speed; a step every 7 - N ms (4)"},
    {"pause-show-logo", ValueKind::Number, -kWide, kWide,
     [](HackOptions& o, long v) { o.settings.PauseShowLogo = static_cast<int32_t>(v); },
     "how long the logo stays, seconds (2)"},
    {"speed-fade-logo", ValueKind::Number, -kWide, kWide,
     [](HackOptions& o, long v) { o.settings.SpeedFadeLogo = static_cast<int32_t>(v); },
     "logo speed; a step every 51 - 10 x N ms (4)"},
    {"show-logo", ValueKind::Flag, 0, 1, [](HackOptions& o, long v) { o.settings.ShowLogo = v != 0; },
     "fade a logo in and out between trains (0)"},
    {"train-type", ValueKind::Number, -2147483647L, 2147483647L,
     [](HackOptions& o, long v) { o.settings.TrainType = static_cast<int32_t>(v); },
     "0 random order, anything else the fixed order (3)"},
    {"track-method", ValueKind::TrackMethod, 0, 1, [](HackOptions& o, long v) { o.settings.TrackMethod = v != 0; },
     "lay|fade: lay the tracks or fade them in (lay)"},
    {"clear-screen", ValueKind::Flag, 0, 1, [](HackOptions& o, long v) { o.settings.ClearScreen = v != 0; },
     "erase the window at start (1); 0 runs over what it shows"},
    {"show-train", ValueKind::Flag, 0, 1, [](HackOptions& o, long v) { o.settings.ShowTrain = v != 0; },
     "description plate of the train (1)"},
    {"show-company", ValueKind::Flag, 0, 1, [](HackOptions& o, long v) { o.settings.ShowCompany = v != 0; },
     "keep the corner logo off (0)"},
    {"h0m-ch", ValueKind::Flag, 0, 1, [](HackOptions& o, long v) { o.settings.CompanyH0mCH = v != 0; },
     "category 1 trains take part (1)"},
    {"h0m-d", ValueKind::Flag, 0, 1, [](HackOptions& o, long v) { o.settings.CompanyH0mD = v != 0; },
     "category 2 trains take part (1)"},
    {"linara", ValueKind::Flag, 0, 1, [](HackOptions& o, long v) { o.settings.CompanyLinara = v != 0; },
     "category 3 trains take part (1)"},
    {"fade-in", ValueKind::Flag, 0, 1, [](HackOptions& o, long v) { o.settings.FadeIn = v != 0; },
     "stored by the saver but read by nothing (0)"},
    {"monitors", ValueKind::Number, 0, 2, [](HackOptions& o, long v) { o.settings.Monitors = static_cast<int32_t>(v); },
     "0 each monitor its own show, 1 one show across, 2 main only (0)"},
    {"pixel-size", ValueKind::Number, 0, 4, [](HackOptions& o, long v) { o.settings.PixelSize = static_cast<int32_t>(v); },
     "each show pixel as an N x N block; 0 automatic (0)"},
};

long ParseNumber(const std::string& option, const std::string& text, long low, long high) {
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno == ERANGE || value < low || value > high)
    throw OptionError(option + " wants a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                      ", not '" + text + "'");
  return value;
}

long ParseValue(const SettingOption& option, const std::string& text) {
  const std::string name = std::string("--") + option.name;
  switch (option.kind) {
    case ValueKind::Number:
      return ParseNumber(name, text, option.low, option.high);
    case ValueKind::Flag:
      if (text == "1" || text == "true" || text == "yes") return 1;
      if (text == "0" || text == "false" || text == "no") return 0;
      throw OptionError(name + " wants 0 or 1, not '" + text + "'");
    case ValueKind::TrackMethod:
      if (text == "lay") return 1;
      if (text == "fade") return 0;
      throw OptionError(name + " wants lay or fade, not '" + text + "'");
  }
  return 0;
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
    // XScreenSaver's spellings: -root, -window-id, -fps.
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
    const SettingOption* setting = nullptr;
    for (const SettingOption& s : kSettingOptions)
      if (arg == std::string("--") + s.name) setting = &s;
    if (!setting && arg != "--window-id") throw OptionError("unknown option: " + std::string(argv[i]));
    if (i + 1 >= argc) throw OptionError(arg + " wants a value");
    const std::string value = argv[++i];
    if (setting) {
      setting->set(o, ParseValue(*setting, value));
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
  std::string text =
      "Usage: kestrano-vexa [options]\n"
      "\n"
      "Narrow-gauge trains drive across the screen on tracks that are laid and\n"
      "removed again. Started by hand it opens a window of its own (Escape, q or\n"
      "closing the window end it); as an XScreenSaver hack it draws where it is told.\n"
      "\n"
      "Where:\n"
      "  --root, -root          the root window (XScreenSaver's window when it\n"
      "                         names one in XSCREENSAVER_WINDOW)\n"
      "  --window-id ID         that window; ID decimal or 0x hexadecimal; the\n"
      "                         environment variable XSCREENSAVER_WINDOW means the same\n"
      "  --fps                  print frames per second, steps per second, pace\n"
      "                         and CPU load once a second, and show them in the window\n"
      "  --help                 this text\n"
      "\n"
      "Settings (defaults in brackets):\n";
  for (const SettingOption& s : kSettingOptions) {
    std::string line = std::string("  --") + s.name + (s.kind == ValueKind::Flag ? " 0|1" : " N");
    if (s.kind == ValueKind::TrackMethod) line = std::string("  --") + s.name + " M";
    line.resize(25, ' ');
    text += line + s.help + "\n";
  }
  return text;
}

}  // namespace kv
