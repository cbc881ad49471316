// What wakes the saver window's thread for its next frame: a waitable timer
// that the message loop waits on together with the thread's messages, so
// that the show is drawn on the window's own thread, once per display frame.
//
// Windows 10 1803 and later have high-resolution waitable timers; elsewhere
// a plain waitable timer is only as fine as the system clock, which is
// raised to 1 ms for as long as the timer lives.
#pragma once

#include <windows.h>

#include "saver/run/FrameGrid.h"
#include "saver/run/StepPacer.h"

namespace kv {

class FrameTimer {
 public:
  // Throws std::runtime_error when the system gives no timer.
  FrameTimer();
  ~FrameTimer();
  FrameTimer(const FrameTimer&) = delete;
  FrameTimer& operator=(const FrameTimer&) = delete;

  // Signalled once, `delay` microseconds from now (at once for 0 or less).
  HANDLE Handle() const { return timer_; }
  void Arm(Micros delay);
  bool HighResolution() const { return highResolution_; }
  // True while the system clock ticks every millisecond or finer (raised by
  // this timer where it is not a high-resolution one, or by another
  // program): a wait's own timeout then keeps a frame's time as well
  // (WaitTimeout.h). Asked anew each time: another program may lower it.
  static bool WaitTimeoutsAreFine();

 private:
  HANDLE timer_ = nullptr;
  bool highResolution_ = false;
  bool periodRaised_ = false;
};

// The exact refresh rate of the display the window is on
// (QueryDisplayTiming); 60 Hz when the display does not say.
RefreshRate DisplayRefreshRate(HWND window);

}  // namespace kv
