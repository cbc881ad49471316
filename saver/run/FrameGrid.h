// When display frames fall: a grid of instants at the display's exact
// refresh rate.
//
// Displays rarely refresh at a whole number of Hz (59.94 Hz is 60000/1001),
// and a period rounded to whole microseconds drifts away from the display by
// a frame every few seconds. So the rate is kept as a fraction and frame k
// of the grid falls at origin + floor(k x 1e6 x denominator / numerator) us,
// computed in integers: every interval is the period rounded down or up, and
// the grid never drifts from the rate however long it runs.
#pragma once

#include <cstdint>

#include "saver/run/StepPacer.h"

namespace kv {

// Frames per second as numerator / denominator (60000/1001 for 59.94 Hz).
struct RefreshRate {
  uint32_t numerator = 60;
  uint32_t denominator = 1;
  bool operator==(const RefreshRate&) const = default;
};

// What a display that tells no rate is taken to run at.
constexpr RefreshRate kFallbackRefreshRate{60, 1};
// No display: every wake-up presents (the headless player).
constexpr RefreshRate kEveryWake{0, 1};

// numerator / denominator reduced to lowest terms; terms too large for the
// grid's arithmetic (above 2^22 and 2^20) give the closest fraction that
// fits, within a millionth of the rate. A rate outside 1 .. 1000 Hz, or
// with a zero term, is no display's: kFallbackRefreshRate.
RefreshRate MakeRefreshRate(uint64_t numerator, uint64_t denominator);
double RefreshHz(RefreshRate rate);
// Whether a is the faster rate (exactly, by cross-multiplying).
bool Faster(RefreshRate a, RefreshRate b);

class FrameGrid {
 public:
  // A grid of `rate` (made sane by MakeRefreshRate) with a frame at `origin`.
  explicit FrameGrid(RefreshRate rate = kFallbackRefreshRate, Micros origin = 0);

  RefreshRate Rate() const { return rate_; }
  Micros Origin() const { return origin_; }
  // The period rounded down: every interval is this or one more.
  Micros ShortestPeriod() const;
  // A frame falls at `origin` (a vertical blank the display reported, or
  // simply now): the grid keeps its rate and moves to that phase.
  void SetOrigin(Micros origin) { origin_ = origin; }
  // The first frame strictly after `now` (now may lie before the origin).
  Micros NextAfter(Micros now) const;

 private:
  RefreshRate rate_;
  Micros origin_ = 0;
};

}  // namespace kv
