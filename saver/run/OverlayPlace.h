// Where a line of text over a show goes (the X11 program's frame-rate
// line) so that it covers neither the corner logo nor the description
// plate. Those two stand in the corners of one edge, away from the track;
// the line goes to the middle of that edge when it fits between them (the
// train never runs there), else to a free corner.
#pragma once

#include <vector>

#include "saver/base/Bitmap.h"

namespace kv {

// Pixels between the line and the edges of the area.
constexpr int kOverlayMargin = 10;

// A place for a `width` x `height` line in `area` that meets none of
// `avoid` (empty rectangles count as none); all in the same pixels. With
// nothing to avoid, or no free place, the lower left corner.
Rect PlaceOverlay(const Rect& area, int width, int height, const std::vector<Rect>& avoid);

}  // namespace kv
