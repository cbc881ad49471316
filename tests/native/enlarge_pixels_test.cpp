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
