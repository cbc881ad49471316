// How often a frame is worth sending: as often as the monitor shows one.
// XRandR tells each monitor's current mode; its timing gives the rate.
// X servers without XRandR 1.3, and those that give their modes no timing
// (Xvfb), get the common 60 Hz.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "saver/base/Bitmap.h"
#include "saver/run/StepPacer.h"

namespace kv {

constexpr double kFallbackRefreshHz = 60.0;

// The mode's refresh rate in Hz from its pixel clock and totals (fields
// for an interlaced or a double-scan mode counted as XRandR counts them);
// 0 when the mode carries no timing.
double ModeRefreshHz(const XRRModeInfo& mode);

// The time between frames at `hz`; that of kFallbackRefreshHz for 0.
Micros FramePeriod(double hz);

// The fastest refresh rate among the monitors that show part of `area` (in
// the coordinates of `root`); 0 when XRandR tells none.
double RefreshHzAt(Display* display, Window root, const Rect& area);

}  // namespace kv
