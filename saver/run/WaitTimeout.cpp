#include "saver/run/WaitTimeout.h"

namespace kv {

bool WantsHighResolutionTimer(const WaitSystem& system) {
  return !system.wine && system.windowsBuild >= kFirstHighResolutionTimerBuild;
}

WaitPlan PlanFrameWait(const WaitSystem& system, bool highResolutionTimerMade) {
  if (system.wine) return {WaitMethod::Timeout, false};
  if (highResolutionTimerMade && WantsHighResolutionTimer(system)) return {WaitMethod::HighResolutionTimer, false};
  // Older Windows, or no timer after all: the timeouts are only fine on a
  // clock this process raised itself. (A plain waitable timer would end on
  // the same ticks as the timeout.)
  return {WaitMethod::Timeout, true};
}

const char* WaitMethodName(WaitMethod method) {
  switch (method) {
    case WaitMethod::HighResolutionTimer: return "high-resolution-timer";
    case WaitMethod::Timeout: return "timeout";
  }
  return "?";
}

}  // namespace kv
