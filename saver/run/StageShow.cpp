#include "saver/run/StageShow.h"

namespace kv {

const char* ShowModeName(ShowMode mode) {
  switch (mode) {
    case ShowMode::DarknessBeforeLogo: return "DarknessBeforeLogo";
    case ShowMode::LogoIn: return "LogoIn";
    case ShowMode::LogoHold: return "LogoHold";
    case ShowMode::LogoOut: return "LogoOut";
    case ShowMode::Darkness: return "Darkness";
    case ShowMode::TracksIn: return "TracksIn";
    case ShowMode::TrainRun: return "TrainRun";
    case ShowMode::TracksOut: return "TracksOut";
    case ShowMode::Stopped: return "Stopped";
  }
  return "?";
}

}  // namespace kv
