// How a Windows front end's message loop waits for its next wake-up: by a
// high-resolution waitable timer, or by the wait's own timeout in whole
// milliseconds.
//
// A timeout is only as fine as the clock that ends it, and since Windows 10
// version 2004 that clock is the process's own: a process that has not
// raised it itself (timeBeginPeriod) gets the default 15.6 ms whatever other
// programs asked for (Microsoft's timeBeginPeriod remarks). So the loop
// waits by a high-resolution waitable timer where Windows has one
// (CreateWaitableTimerExW with CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
// Windows 10 version 1803 and later), and by the timeout elsewhere, after
// raising its own clock to 1 ms. Under Wine every timeout is as fine as the
// host's clock, and a timeout needs no timer object set before every wait,
// which there costs two round trips to Wine's server per frame.
//
// The platform asks the system; the choice is here, so that every system
// can be tried without it.
#pragma once

#include <cstdint>

#include "saver/run/StepPacer.h"

namespace kv {

// The first Windows build with high-resolution waitable timers (1803).
constexpr uint32_t kFirstHighResolutionTimerBuild = 17134;

struct WaitSystem {
  bool wine = false;
  uint32_t windowsBuild = 0;  // 0: unknown
};

// Whether to make a high-resolution waitable timer at all.
bool WantsHighResolutionTimer(const WaitSystem& system);

enum class WaitMethod : uint8_t {
  HighResolutionTimer,  // wait for the timer, armed before each wait
  Timeout,              // the wait's own timeout (WaitTimeoutMs)
};

struct WaitPlan {
  WaitMethod method;
  // Raise this process's clock to 1 ms for as long as the loop runs
  // (timeBeginPeriod(1), ended by timeEndPeriod(1)).
  bool raiseClock;
};

// highResolutionTimerMade: whether the timer WantsHighResolutionTimer asked
// for was made (a system that reports a later build may still refuse it).
WaitPlan PlanFrameWait(const WaitSystem& system, bool highResolutionTimerMade);

const char* WaitMethodName(WaitMethod method);

// The timeout, in milliseconds, for a wake-up `delay` microseconds away:
// rounded up, so that the loop never wakes before it is due (an early
// wake-up does nothing and waits again); 0 when it is due already.
inline uint32_t WaitTimeoutMs(Micros delay) {
  if (delay <= 0) return 0;
  constexpr Micros kLongest = 0x7FFFFFFE;  // below INFINITE
  const Micros ms = (delay + 999) / 1000;
  return static_cast<uint32_t>(ms < kLongest ? ms : kLongest);
}

}  // namespace kv
