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

// A buffer of just the part: its first block is the part's top-left pixel,
// a part reaching past the picture counts from where it is clipped.
TEST(EnlargePixelsTest, EnlargesAPartIntoABufferOfItsOwnSize) {
  Bitmap picture(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) picture.SetPixel(x, y, Rgb(static_cast<uint8_t>(10 * x), static_cast<uint8_t>(y), 2));
  struct Case {
    Rect part;
    int factor;
    Rect clipped;
  };
  for (const Case& c : {Case{Rect{1, 1, 3, 3}, 2, Rect{1, 1, 3, 3}}, Case{Rect{2, -1, 6, 1}, 3, Rect{2, 0, 4, 1}},
                        Case{Rect{0, 0, 4, 3}, 1, Rect{0, 0, 4, 3}}, Case{Rect{0, 1, 4, 3}, 4, Rect{0, 1, 4, 3}},
                        Case{Rect{1, 0, 3, 2}, 5, Rect{1, 0, 3, 2}}, Case{Rect{0, 0, 2, 2}, 6, Rect{0, 0, 2, 2}}}) {
    const Color untouched = Rgb(9, 9, 9);
    // One spare column and row: only the part's blocks are written.
    Bitmap target(c.clipped.Width() * c.factor + 1, c.clipped.Height() * c.factor + 1, untouched);
    EnlargePart(picture, c.part, c.factor, target.MutablePixels(), static_cast<size_t>(target.Width()));
    for (int y = 0; y < target.Height(); ++y)
      for (int x = 0; x < target.Width(); ++x) {
        const bool inPart = x < c.clipped.Width() * c.factor && y < c.clipped.Height() * c.factor;
        const Color want =
            inPart ? picture.Pixel(c.clipped.left + x / c.factor, c.clipped.top + y / c.factor) : untouched;
        ASSERT_EQ(target.Pixel(x, y), want) << c.factor << ": " << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace kv
