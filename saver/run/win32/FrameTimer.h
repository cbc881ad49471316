// How the saver's windows wait for their next frame: together with the
// thread's messages, so that the show is drawn on the window's own thread,
// once per display frame, and input is never kept waiting.
//
// The method is the one kv::PlanFrameWait chooses for this system
// (WaitTimeout.h): a high-resolution waitable timer on Windows 10 1803 and
// later, elsewhere the wait's own timeout on a clock this process raises to
// 1 ms for as long as the object lives; under Wine the timeout alone.
#pragma once

#include <windows.h>

#include "saver/run/FrameGrid.h"
#include "saver/run/StepPacer.h"
#include "saver/run/WaitTimeout.h"

namespace kv {

class FrameTimer {
 public:
  // A delay that never ends: only a message ends the wait.
  static constexpr Micros kForever = INT64_MAX;

  // For this system (WindowsBuildNumber, RunningOnWine).
  FrameTimer();
  // For `system`, as if the saver ran there (the tests try both methods).
  explicit FrameTimer(const WaitSystem& system);
  ~FrameTimer();
  FrameTimer(const FrameTimer&) = delete;
  FrameTimer& operator=(const FrameTimer&) = delete;

  WaitMethod Method() const { return plan_.method; }
  bool ClockRaised() const { return clockRaised_; }

  // Waits until `delay` microseconds from now (at once for 0 or less; never
  // for kForever) or until the thread has a message or input, including one
  // that waits in its queue already. True when only the time ended it: no
  // message needs looking at.
  bool WaitForFrameOrMessage(Micros delay);

 private:
  void Arm(Micros delay);

  WaitPlan plan_;
  HANDLE timer_ = nullptr;
  bool clockRaised_ = false;
};

// The exact refresh rate of the display the window is on
// (QueryDisplayTiming); 60 Hz when the display does not say.
RefreshRate DisplayRefreshRate(HWND window);

}  // namespace kv
