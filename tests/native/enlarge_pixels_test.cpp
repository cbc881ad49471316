#include "saver/graphics/EnlargePixels.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(EnlargePixelsTest, WritesOnlyTheBlocksOfThePart) {
  Bitmap picture(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) picture.SetPixel(x, y, Rgb(static_cast<uint8_t>(10 * x), static_cast<uint8_t>(y), 1));
  const Color untouched = Rgb(9, 9, 9);
  Bitmap target(3 * 3 + 1, 2 * 3, untouched);  // one spare column: rows are wider than the blocks
  EnlargePixels(picture, Rect{1, 1, 5, 2}, 3, target.MutablePixels(), static_cast<size_t>(target.Width()));
  for (int y = 0; y < target.Height(); ++y)
    for (int x = 0; x < target.Width(); ++x) {
      const bool inPart = x >= 3 && x < 9 && y >= 3;
      EXPECT_EQ(target.Pixel(x, y), inPart ? picture.Pixel(x / 3, y / 3) : untouched) << x << "," << y;
    }
}

}  // namespace
}  // namespace kv
