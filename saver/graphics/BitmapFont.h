// A small bitmap font of our own, for the few texts the show draws into
// pictures (the error picture of a missing train). Glyphs are 7 rows high
// and of their own width; each font pixel is drawn as a scale x scale block.
#pragma once

#include <string_view>

#include "saver/graphics/Canvas.h"

namespace kv {

// Draws text with its top-left corner at (x, y) in colour, opaque glyph
// pixels only (the background stays as it is). Characters the font lacks
// are drawn as a blank. Returns the x just right of the text.
int DrawBitmapText(Canvas& canvas, int x, int y, std::string_view text, Color colour, int scale);

// The width DrawBitmapText would take.
int BitmapTextWidth(std::string_view text, int scale);

}  // namespace kv
