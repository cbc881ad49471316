// Runs the show's steps by a monotonic clock rather than by the timer's
// ticks.
//
// The show asks for a step every 1 to 6 ms while trains move, and for
// pauses of seconds in between. No desktop timer delivers that: Windows 10
// and later fire an unrequested timer only every 15.6 ms, and a frame is
// presented only every 16.7 ms anyway. So whoever drives the show wakes up
// when it can (once per display frame, or when a pause ends) and lets the
// pacer run every step that is due by the clock. A phase of N steps at
// interval I then lasts N x I ms whatever the timer does.
//
// After a stall (a suspended machine, a debugger, a busy system) the show
// does not race to catch up: one wake-up runs at most kMaxStepsPerWake
// steps and the rest of the backlog is dropped.
#pragma once

#include <cstdint>

namespace kv {

// Microseconds of a monotonic clock.
using Micros = int64_t;

// The monotonic clock the saver and the native programs pace by
// (std::chrono::steady_clock, QueryPerformanceCounter on Windows).
Micros MonotonicMicros();

class StepPacer {
 public:
  // Enough steps for a 64 ms wake-up at the fastest interval (1 ms): a
  // 15.6 ms timer or a 60 Hz frame never reaches it, a stall does.
  static constexpr int kMaxStepsPerWake = 64;

  // The show starts at `now`; its first step falls due firstIntervalMs
  // later. An interval of 0 means the show has already stopped.
  void Start(Micros now, uint32_t firstIntervalMs) {
    nextDue_ = now + static_cast<Micros>(firstIntervalMs) * 1000;
    stopped_ = firstIntervalMs == 0;
  }

  // Runs every step that is due by `now`: step() does one step and returns
  // the interval to the next in ms, 0 once the show has stopped. Returns
  // how many steps ran.
  template <class StepFn>
  int RunDue(Micros now, StepFn&& step) {
    int steps = 0;
    while (!stopped_ && nextDue_ <= now) {
      if (steps == kMaxStepsPerWake) {
        // Drop the backlog: go on from here at the show's own pace.
        nextDue_ = now + lastInterval_;
        break;
      }
      const uint32_t interval = step();
      ++steps;
      if (interval == 0) {
        stopped_ = true;
        break;
      }
      lastInterval_ = static_cast<Micros>(interval) * 1000;
      nextDue_ += lastInterval_;
    }
    return steps;
  }

  // The next step falls due `by` later.
  void Delay(Micros by) { nextDue_ += by; }

  bool Stopped() const { return stopped_; }
  // When the next step falls due (meaningless once stopped).
  Micros NextDue() const { return nextDue_; }
  // How long from `now` until the next step falls due; 0 when one is due.
  Micros TimeUntilNext(Micros now) const { return nextDue_ > now ? nextDue_ - now : 0; }

 private:
  Micros nextDue_ = 0;
  Micros lastInterval_ = 1000;
  bool stopped_ = true;
};

}  // namespace kv
