// How often a frame is worth sending: as often as the monitor shows one.
// XRandR tells each monitor's current mode; its timing gives the rate, as
// an exact fraction (pixel clock over the pixels of one picture). X servers
// without XRandR 1.3, and those that give their modes no timing (Xvfb),
// tell none: the frame driver then takes the common 60 Hz.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <optional>

#include "saver/base/Bitmap.h"
#include "saver/run/FrameGrid.h"

namespace kv {

// The mode's refresh rate from its pixel clock and totals (fields of an
// interlaced mode and lines of a double-scan mode counted as XRandR counts
// them); none when the mode carries no timing.
std::optional<RefreshRate> ModeRefreshRate(const XRRModeInfo& mode);

// The fastest refresh rate among the monitors that show part of `area` (in
// the coordinates of `root`); none when XRandR tells none.
std::optional<RefreshRate> RefreshRateAt(Display* display, Window root, const Rect& area);

}  // namespace kv
