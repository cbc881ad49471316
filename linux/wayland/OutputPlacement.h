// Where the outputs of a Wayland desktop lie in device pixels and how large
// a surface's buffer is on a scaled output: the arithmetic of the Wayland
// front end, apart from any connection so that a table test can try it.
//
// A compositor places its outputs in logical coordinates: a 2560x1440
// output at scale 2 is 1280x720 there. The shows are laid out on device
// pixels (a screen of 1440 rows gets 2x2 blocks), so the outputs are put on
// a desktop of device pixels that keeps what touched touching: each stretch
// of the logical x axis (and y axis) is widened by the largest scale of the
// outputs over it, and every output starts where its logical corner lands.
#pragma once

#include <cstdint>
#include <vector>

#include "saver/base/Bitmap.h"
#include "saver/run/ScreenLayout.h"

namespace kv {

// A scale as the fractional-scale protocol gives it: 120ths (120 is 1, 180 is 1.5).
constexpr int32_t kScaleUnit = 120;

// An output as the compositor describes it.
struct OutputPlace {
  Rect logical;            // in the compositor's logical coordinates
  int32_t scale120 = 120;  // device pixels per logical pixel, in 120ths
};

// The buffer size in device pixels for a surface `logicalSize` long on an
// output of that scale: rounded to the nearest, at least 1.
int32_t DeviceLength(int32_t logicalSize, int32_t scale120);

// The outputs on a desktop of device pixels, in the order given; the first
// output whose logical rectangle holds (0, 0) is the main one (the first
// output when none does). An output whose neighbours in its column or row
// are denser keeps its own size and leaves the rest of its stretch to no
// monitor.
std::vector<MonitorArea> DevicePixelDesktop(const std::vector<OutputPlace>& outputs);

}  // namespace kv
