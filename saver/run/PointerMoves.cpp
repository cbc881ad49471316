#include "saver/run/PointerMoves.h"

#include <algorithm>
#include <cstdlib>

namespace kv {

bool PointerMoves::MovedTo(int x, int y, Micros now) {
  if (!started_) {
    started_ = true;
    anchorX_ = lastX_ = x;
    anchorY_ = lastY_ = y;
    windowStart_ = now;
    return false;
  }
  // A new second measures from where the pointer rested at its start, so a
  // slow drift never adds up while a jump after a pause counts whole.
  if (now - windowStart_ >= kWindow) {
    anchorX_ = lastX_;
    anchorY_ = lastY_;
    windowStart_ = now;
  }
  lastX_ = x;
  lastY_ = y;
  return std::max(std::abs(x - anchorX_), std::abs(y - anchorY_)) >= kThreshold;
}

}  // namespace kv
