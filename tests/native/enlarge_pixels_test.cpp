#include "saver/graphics/EnlargePixels.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Every pixel size the settings allow and one beyond, parts of odd and even
// widths (blocks go out in pairs of pixels), one part clipped to the picture.
TEST(EnlargePixelsTest, WritesOnlyTheBlocksOfThePart) {
  struct Case {
    int factor;
    Rect part;
    Rect clipped;  // the part inside the picture
  };
  const Case cases[] = {
      {3, {1, 1, 5, 2}, {1, 1, 5, 2}}, {1, {0, 0, 3, 2}, {0, 0, 3, 2}}, {2, {0, 0, 3, 2}, {0, 0, 3, 2}},
      {3, {2, 0, 9, 1}, {2, 0, 5, 1}}, {4, {1, 0, 4, 2}, {1, 0, 4, 2}}, {5, {0, 1, 5, 2}, {0, 1, 5, 2}},
  };
  Bitmap picture(5, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) picture.SetPixel(x, y, Rgb(static_cast<uint8_t>(10 * x), static_cast<uint8_t>(y), 1));
  const Color untouched = Rgb(9, 9, 9);
  for (const Case& c : cases) {
    const int f = c.factor;
    Bitmap target(5 * f + 1, 2 * f, untouched);  // one spare column: rows are wider than the blocks
    EnlargePixels(picture, c.part, f, target.MutablePixels(), static_cast<size_t>(target.Width()));
    for (int y = 0; y < target.Height(); ++y)
      for (int x = 0; x < target.Width(); ++x) {
        const bool inPart = x >= c.clipped.left * f && x < c.clipped.right * f && y >= c.clipped.top * f &&
                            y < c.clipped.bottom * f;
        EXPECT_EQ(target.Pixel(x, y), inPart ? picture.Pixel(x / f, y / f) : untouched)
            << "factor " << f << " at " << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace kv
