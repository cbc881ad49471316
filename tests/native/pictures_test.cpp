#include <gtest/gtest.h>

#include <cstring>
#include <map>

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

namespace kv {
namespace {

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Sizes that are fixed for particular pictures.
const std::map<int, std::pair<int, int>> kFixedSizes = {
    {101, {9, 77}}, {102, {9, 77}}, {9101, {186, 46}}, {9102, {186, 64}}};

// Every picture linked into the program, loaded the way the show loads it:
// the size and palette of its file, entry 0 black, every pixel its palette
// colour. The file's own header and palette are read here straight from the
// bytes; the picture set's test checks those against the set's rules.
TEST(Pictures, EveryPictureOfTheSetLoadsWithItsSizeAndPalette) {
  int loaded = 0;
  for (int n = 1; n <= 0xFFFF; ++n) {
    const uint8_t* data;
    size_t size;
    if (!FindPictureData(n, &data, &size)) continue;
    SCOPED_TRACE("picture " + std::to_string(n));
    ASSERT_GT(size, 33u + 12u);
    std::unique_ptr<Bitmap> b = CreatePicture(n);
    ++loaded;
    EXPECT_EQ(b->Width(), static_cast<int>(Be32(data + 16)));
    EXPECT_EQ(b->Height(), static_cast<int>(Be32(data + 20)));
    EXPECT_EQ(data[24], 4);  // bit depth
    if (kFixedSizes.count(n)) {
      EXPECT_EQ(std::make_pair(b->Width(), b->Height()), kFixedSizes.at(n));
    }
    // The set's gamma is 1/2.2, which leaves the palette as stored.
    std::vector<Color> stored;
    for (size_t pos = 8; pos + 12 <= size; pos += 12 + Be32(data + pos))
      if (std::memcmp(data + pos + 4, "PLTE", 4) == 0)
        for (uint32_t i = 0; i + 2 < Be32(data + pos); i += 3)
          stored.push_back(Rgb(data[pos + 8 + i], data[pos + 9 + i], data[pos + 10 + i]));
    EXPECT_EQ(b->Palette(), stored);
    ASSERT_FALSE(b->Palette().empty());
    EXPECT_LE(b->Palette().size(), 16u);
    EXPECT_EQ(b->Palette()[0], kBlack);
    ASSERT_EQ(b->Indices().size(), b->Pixels().size());
    for (size_t i = 0; i < b->Pixels().size(); ++i) ASSERT_EQ(b->Pixels()[i], b->Palette()[b->Indices()[i]]) << i;
  }
  EXPECT_GT(loaded, 0);
}

TEST(Pictures, GangwayEndMirroredShowsTheOtherSideAndTwiceIsTheSame) {
  std::unique_ptr<Bitmap> end = CreatePicture(101);
  const Bitmap original = *end;
  MirrorBitmap(end.get());
  EXPECT_NE(end->Pixels(), original.Pixels());  // the picture is not symmetric
  for (int y = 0; y < original.Height(); ++y)
    for (int x = 0; x < original.Width(); ++x) ASSERT_EQ(end->Pixel(x, y), original.Pixel(original.Width() - 1 - x, y));
  MirrorBitmap(end.get());
  EXPECT_EQ(end->Pixels(), original.Pixels());
  EXPECT_EQ(end->Indices(), original.Indices());
}

}  // namespace
}  // namespace kv
