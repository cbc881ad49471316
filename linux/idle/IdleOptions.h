// The command line of kestrano-vexa-idle, which starts the show on GNOME
// after the user's idle time, and the autostart entry it installs for the
// user. GNOME offers no idle protocol to Wayland clients; its compositor
// tells idle time on the session bus (org.gnome.Mutter.IdleMonitor), and
// that is what the program waits on.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace kv {

struct IdleOptions {
  uint64_t idleMillis = 10 * 60 * 1000;  // --minutes N (1..600) or --seconds N (1..36000)
  std::string program;                   // --program PATH; empty: the installed kestrano-vexa
  std::vector<std::string> showArgs;     // after "--": handed to the show
  bool installAutostart = false;         // --install-autostart
  bool removeAutostart = false;          // --remove-autostart
  bool help = false;
  bool version = false;
};

class IdleOptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raises IdleOptionError for anything it cannot use (the message says why).
IdleOptions ParseIdleOptions(int argc, const char* const* argv);

// The autostart entry (~/.config/autostart/kestrano-vexa-idle.desktop) that
// starts `idleProgram` with the same idle time at each GNOME login. Raises
// IdleOptionError for a path a desktop entry cannot hold as it is.
std::string AutostartEntry(const std::string& idleProgram, const IdleOptions& options);

std::string IdleHelpText();

}  // namespace kv
