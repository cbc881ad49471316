#include <gtest/gtest.h>

#include "saver/graphics/Pictures.h"
#include "saver/graphics/PngDecoder.h"
#include "tests/common/PngFixtures.h"

namespace kv {
namespace {

Bitmap SmallIndexed(uint32_t width, uint32_t height) {
  kvtest::IndexedImage im;
  im.width = width;
  im.height = height;
  im.depth = 4;
  im.palette = kvtest::GreyPalette(16);
  im.indices = kvtest::PatternIndices(width, height, 16);
  const kvtest::Bytes png = kvtest::IndexedPng(im);
  return DecodePng(png.data(), png.size());
}

TEST(Pictures, MissingNumbersRaiseResourceNotFoundAndLeaveTheBitmapAlone) {
  // 11 has no picture (1 to 7 and 10 are the logos).
  for (int number : {11, 0, -5, 65536, 70000}) {
    Bitmap b(3, 2, Rgb(1, 2, 3));
    try {
      LoadPicture(b, number);
      ADD_FAILURE() << number << " loaded";
    } catch (const ResourceNotFound& e) {
      EXPECT_EQ(e.Number(), number);
    }
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.Height(), 2);
    EXPECT_EQ(b.Pixel(2, 1), Rgb(1, 2, 3));
    EXPECT_THROW(CreatePicture(number), ResourceNotFound);
  }
}

TEST(Pictures, MirroringReversesRowsAndTwiceGivesTheSamePixels) {
  const Bitmap original = SmallIndexed(7, 3);
  Bitmap b = original;
  MirrorBitmap(&b);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) ASSERT_EQ(b.Pixel(x, y), original.Pixel(6 - x, y));
  EXPECT_EQ(b.Indices()[0], original.Indices()[6]);  // the indices follow the pixels
  MirrorBitmap(&b);
  EXPECT_EQ(b.Pixels(), original.Pixels());
  EXPECT_EQ(b.Indices(), original.Indices());
  EXPECT_EQ(b.Palette(), original.Palette());
}

TEST(Pictures, MirroringAOnePixelWideBitmapOrNoneChangesNothing) {
  const Bitmap original = SmallIndexed(1, 5);
  Bitmap b = original;
  MirrorBitmap(&b);
  EXPECT_EQ(b.Pixels(), original.Pixels());
  MirrorBitmap(nullptr);
}

}  // namespace
}  // namespace kv
