#include "linux/idle/IdleOptions.h"

#include <cerrno>
#include <cstdlib>

namespace kv {

namespace {

uint64_t WholeNumber(const std::string& option, const std::string& text, uint64_t lowest, uint64_t highest) {
  char* end = nullptr;
  errno = 0;
  const bool digits = !text.empty() && text[0] >= '0' && text[0] <= '9';
  const unsigned long long value = digits ? std::strtoull(text.c_str(), &end, 10) : 0;
  if (!digits || *end || errno || value < lowest || value > highest)
    throw IdleOptionError(option + " wants a whole number from " + std::to_string(lowest) + " to " +
                          std::to_string(highest) + ", not '" + text + "'");
  return value;
}

// A desktop entry's Exec line reserves quotes, blanks, $, `, \, % and more;
// a word of these characters needs no quoting at all.
bool PlainWord(const std::string& word) {
  if (word.empty()) return false;
  for (char c : word) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '.' || c == '_' || c == '-' || c == '+' || c == ',' || c == ':' || c == '=';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

IdleOptions ParseIdleOptions(int argc, const char* const* argv) {
  IdleOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      for (++i; i < argc; ++i) o.showArgs.push_back(argv[i]);
      break;
    }
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--install-autostart") {
      o.installAutostart = true;
    } else if (arg == "--remove-autostart") {
      o.removeAutostart = true;
    } else if (arg == "--minutes" || arg == "--seconds" || arg == "--program") {
      if (i + 1 >= argc) throw IdleOptionError(arg + " wants a value");
      const std::string value = argv[++i];
      if (arg == "--minutes")
        o.idleMillis = WholeNumber(arg, value, 1, 600) * 60 * 1000;
      else if (arg == "--seconds")
        o.idleMillis = WholeNumber(arg, value, 1, 36000) * 1000;
      else if (value.empty())
        throw IdleOptionError("--program wants a path");
      else
        o.program = value;
    } else {
      throw IdleOptionError("unknown option: " + arg);
    }
  }
  if (o.installAutostart && o.removeAutostart)
    throw IdleOptionError("--install-autostart and --remove-autostart exclude each other");
  return o;
}

std::string AutostartEntry(const std::string& idleProgram, const IdleOptions& options) {
  std::vector<std::string> words{idleProgram};
  if (options.idleMillis % 60000 == 0)
    words.insert(words.end(), {"--minutes", std::to_string(options.idleMillis / 60000)});
  else
    words.insert(words.end(), {"--seconds", std::to_string(options.idleMillis / 1000)});
  if (!options.program.empty()) words.insert(words.end(), {"--program", options.program});
  if (!options.showArgs.empty()) {
    words.push_back("--");
    words.insert(words.end(), options.showArgs.begin(), options.showArgs.end());
  }
  std::string exec;
  for (const std::string& w : words) {
    if (!PlainWord(w))
      throw IdleOptionError("'" + w + "' cannot go into an autostart entry as it is (letters, digits and / . _ - + , : = only)");
    exec += (exec.empty() ? "" : " ") + w;
  }
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Kestrano Vexa after idle time\n"
         "Comment=Starts the Kestrano Vexa show when the session has been idle\n"
         "Exec=" + exec + "\n"
         "OnlyShowIn=GNOME;\n"
         "NoDisplay=true\n"
         "X-GNOME-Autostart-enabled=true\n";
}

std::string IdleHelpText() {
  return "Usage: kestrano-vexa-idle [options] [-- show options]\n"
         "\n"
         "Starts the Kestrano Vexa show on GNOME (Wayland) once the session has been\n"
         "idle for a while, and again after each new idle time. It waits on GNOME's\n"
         "idle monitor (org.gnome.Mutter.IdleMonitor on the session bus); a key, a\n"
         "button or a pointer move ends the show. Locking stays GNOME's: choose a time\n"
         "shorter than GNOME's screen blank delay.\n"
         "\n"
         "  --minutes N          idle minutes before the show (1 to 600; default 10)\n"
         "  --seconds N          the same in seconds (1 to 36000)\n"
         "  --program PATH       the show program (default: the installed kestrano-vexa)\n"
         "  --install-autostart  start this at each login, with these options\n"
         "                       (~/.config/autostart/kestrano-vexa-idle.desktop)\n"
         "  --remove-autostart   remove that entry again\n"
         "  --help, --version\n"
         "\n"
         "Options after -- go to the show (kestrano-vexa --help lists them).\n";
}

}  // namespace kv
