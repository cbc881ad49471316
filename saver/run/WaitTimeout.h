// How a front end's message loop waits for its next wake-up when the wait's
// own timeout, in whole milliseconds, is fine enough: only when the system
// clock ticks every millisecond or finer (otherwise a timeout ends on the
// next tick, up to 15.6 ms late, and a frame timer of its own is needed).
// A timeout needs no timer object to be set before every wait; under Wine
// that saves two round trips to its server per frame.
#pragma once

#include <cstdint>

#include "saver/run/StepPacer.h"

namespace kv {

// The clock's tick, in 100 ns units (as Windows reports it), at which a
// wait's timeout keeps a frame's time: 1 ms.
constexpr uint32_t kFineClockTick = 10000;

inline bool WaitTimeoutIsFine(uint32_t clockTick100ns) { return clockTick100ns > 0 && clockTick100ns <= kFineClockTick; }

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
