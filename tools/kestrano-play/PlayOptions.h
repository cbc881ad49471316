// The command line of the headless player: what to run, what to write, and
// the show's settings (from the settings table, as the X11 program names
// them too).
#pragma once

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "saver/config/Settings.h"
#include "saver/run/ScreenLayout.h"
#include "saver/run/StepPacer.h"

namespace kv {

struct PlayOptions {
  std::vector<MonitorArea> monitors;  // one 1024x768 monitor unless given
  Micros granularity = 0;
  uint32_t seed = 1;
  long ticks = -1;
  long trains = -1;
  std::set<long> frames;
  bool animate = false;
  long frameStep = 12;
  std::string out = ".";
  bool composeTrains = false;
  bool help = false;
  bool version = false;
  SaverSettings settings;
  std::vector<std::string> warnings;  // numbers taken as the nearest in range
};

// Raised for an unknown option or a value the player cannot use; the
// player then ends with kUsageExitCode.
class PlayUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

PlayOptions ParsePlayOptions(int argc, const char* const* argv);

std::string PlayHelpText();
std::string PlayVersionText();

}  // namespace kv
