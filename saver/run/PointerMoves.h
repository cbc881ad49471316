// When a full-screen show ends on a move of the mouse (the X11 program's
// --full-screen window, the Wayland client on every output). A hand on the
// desk or a sensor's jitter moves the pointer by a pixel or two now and
// then; a user who means it moves it further and faster. As XScreenSaver's
// own rule (its "pointerHysteresis", 10 pixels by default, documented in
// xscreensaver(1)): moves that stay within 10 pixels over a second do not
// count, however far a slow drift takes the pointer in the end.
#pragma once

#include "saver/run/StepPacer.h"

namespace kv {

class PointerMoves {
 public:
  // Pixels the pointer must move, on either axis, within a second.
  static constexpr int kThreshold = 10;
  static constexpr Micros kWindow = 1'000'000;

  // The pointer is at (x, y) on the screen at `now`: true when the move
  // counts. The first position only starts the watch (a show that appears
  // under a still pointer is told where it is).
  bool MovedTo(int x, int y, Micros now);

 private:
  bool started_ = false;
  int anchorX_ = 0, anchorY_ = 0;  // where the pointer was when the second began
  int lastX_ = 0, lastY_ = 0;
  Micros windowStart_ = 0;
};

}  // namespace kv
