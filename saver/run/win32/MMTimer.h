// A periodic timer over the Windows multimedia timer service, for pacing
// the show in steps of a few milliseconds (the window-message timer is far
// too coarse for that).
//
// The handler runs on the service's own thread, not on the thread that made
// the timer: whoever sets OnTimer must keep the handler's work apart from
// its other threads. The timer itself only guards its own fields, so that
// the handler may restart or stop it (the show does, on every tick) while
// another thread stops it too.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>

namespace kv {

class EMMTimer : public std::runtime_error {
 public:
  EMMTimer() : std::runtime_error("Unable to start multimedia timer.") {}
};

class TMMTimer {
 public:
  using TimerHandler = std::function<void(TMMTimer& sender)>;

  // Disabled, Interval 100 ms, Resolution 10 ms, no handler.
  TMMTimer();
  // Stops the timer and waits for a tick still running on the service's
  // thread, so the handler never outlives the timer.
  ~TMMTimer();
  TMMTimer(const TMMTimer&) = delete;
  TMMTimer& operator=(const TMMTimer&) = delete;

  // True starts the timer (afresh when it runs already), false stops it.
  // The flag is stored before the start is tried: after an EMMTimer the
  // timer reports Enabled with no event running.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // Milliseconds between ticks; a change restarts a running timer, so the
  // next tick comes one full new interval later.
  uint32_t Interval() const { return interval_; }
  void SetInterval(uint32_t interval);

  // Accuracy asked of the system, in milliseconds; restarts like Interval.
  uint32_t Resolution() const { return resolution_; }
  void SetResolution(uint32_t resolution);

  void SetOnTimer(TimerHandler handler) { onTimer_ = std::move(handler); }

  // The running event's identifier; 0 when stopped.
  UINT TimerId() const;

  // Stops the timer, then waits until no tick runs any more. Must not be
  // called from the handler, nor while holding anything the handler waits for.
  void StopAndWait();

  // Ticks handed to the handler so far.
  uint64_t TickCount() const { return ticks_; }

 private:
  static void CALLBACK TickCallback(UINT id, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
  void Start();
  void Stop();

  mutable std::mutex idLock_;  // guards id_ only; never held across a service call
  UINT id_ = 0;
  std::atomic<uint32_t> interval_{100};
  std::atomic<uint32_t> resolution_{10};
  std::atomic<bool> enabled_{false};
  std::atomic<int> ticksRunning_{0};
  std::atomic<uint64_t> ticks_{0};
  TimerHandler onTimer_;
};

}  // namespace kv
