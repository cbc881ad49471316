#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>

#include "saver/graphics/PngDecoder.h"
#include "saver/graphics/PngWriter.h"
#include "tests/common/PngFixtures.h"

namespace kv {
namespace {

using kvtest::Bytes;

uint32_t U32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

// The chunks of a PNG file, checking signature and every CRC on the way.
std::vector<kvtest::Chunk> Chunks(const Bytes& png) {
  EXPECT_GE(png.size(), 8u);
  EXPECT_EQ(Bytes(png.begin(), png.begin() + 8), Bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
  std::vector<kvtest::Chunk> out;
  for (size_t pos = 8; pos + 12 <= png.size();) {
    const uint32_t length = U32(&png[pos]);
    EXPECT_LE(pos + 12 + length, png.size());
    EXPECT_EQ(U32(&png[pos + 8 + length]), uint32_t(crc32(0, &png[pos + 4], length + 4)));
    out.push_back({std::string(png.begin() + pos + 4, png.begin() + pos + 8),
                   Bytes(png.begin() + pos + 8, png.begin() + pos + 8 + length)});
    pos += 12 + length;
  }
  return out;
}

Bytes Inflate(const Bytes& z, size_t expected) {
  Bytes out(expected + 1);
  uLongf size = out.size();
  EXPECT_EQ(uncompress(out.data(), &size, z.data(), z.size()), Z_OK);
  out.resize(size);
  return out;
}

// Filter-0 RGB rows into pixels of an area of `into`.
void PaintRgbRows(const Bytes& rows, Bitmap& into, const Rect& area) {
  ASSERT_EQ(rows.size(), size_t(area.Height()) * (1 + 3 * area.Width()));
  size_t i = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    ASSERT_EQ(rows[i++], 0);
    for (int x = area.left; x < area.right; ++x, i += 3) into.SetPixel(x, y, Rgb(rows[i], rows[i + 1], rows[i + 2]));
  }
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(PngWriter, IndexedPictureRoundTripsAtFourAndEightBits) {
  for (uint32_t colours : {16u, 200u}) {
    kvtest::IndexedImage im;
    im.width = 11;
    im.height = 4;
    im.depth = colours <= 16 ? 4 : 8;
    im.palette = kvtest::GreyPalette(colours);
    im.indices = kvtest::PatternIndices(im.width, im.height, colours);
    const Bytes original = kvtest::IndexedPng(im);
    const Bitmap decoded = DecodePng(original.data(), original.size());
    const std::vector<uint8_t> written = EncodePng(decoded);
    EXPECT_EQ(Chunks(written)[0].data[8], im.depth);
    const Bitmap again = DecodePng(written.data(), written.size());
    EXPECT_EQ(again.Palette(), decoded.Palette());
    EXPECT_EQ(again.Indices(), decoded.Indices());
    EXPECT_EQ(again.Pixels(), decoded.Pixels());
  }
}

TEST(PngWriter, DirectColourBitmapIsWrittenAsRgb) {
  Bitmap b(3, 2);
  b.SetPixel(0, 0, Rgb(1, 2, 3));
  b.SetPixel(2, 1, Rgb(250, 128, 7));
  b.SetPixel(1, 0, PaletteRgb(9, 8, 7));  // the palette flag is not a colour
  const std::string path = testing::TempDir() + "kv_writer_rgb.png";
  WritePng(b, path);
  const auto chunks = Chunks(ReadFile(path));
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  EXPECT_EQ(chunks[0].data, kvtest::IhdrData(3, 2, 8, 2));
  Bitmap read(3, 2, Rgb(99, 99, 99));
  PaintRgbRows(Inflate(chunks[1].data, 2 * 10), read, Rect{0, 0, 3, 2});
  EXPECT_EQ(read.Pixels(), b.Pixels());
  EXPECT_EQ(chunks[2].type, "IEND");
  EXPECT_THROW(EncodePng(Bitmap()), std::invalid_argument);
  EXPECT_THROW(WritePng(b, testing::TempDir() + "no/such/dir/x.png"), std::runtime_error);
}

// Plays an APNG back: every frame's area painted over the last, with its delay.
struct Played {
  uint32_t declaredFrames = 0;
  std::vector<std::pair<Bitmap, uint32_t>> frames;
};
Played Play(const Bytes& file, int w, int h) {
  Played p;
  Bitmap canvas(w, h, Rgb(1, 1, 1));
  uint32_t expectSeq = 0;
  Rect area;
  uint32_t delay = 0;
  for (const auto& c : Chunks(file)) {
    if (c.type == "acTL") p.declaredFrames = U32(&c.data[0]);
    if (c.type == "fcTL") {
      EXPECT_EQ(U32(&c.data[0]), expectSeq++);
      area = Rect{int(U32(&c.data[12])), int(U32(&c.data[16])), int(U32(&c.data[12]) + U32(&c.data[4])),
                  int(U32(&c.data[16]) + U32(&c.data[8]))};
      EXPECT_EQ((c.data[22] << 8) | c.data[23], 1000);
      delay = (c.data[20] << 8) | c.data[21];
    }
    // An image before the first frame control is the still image alone.
    if (c.type == "IDAT" && expectSeq == 0) continue;
    if (c.type == "IDAT" || c.type == "fdAT") {
      Bytes z = c.data;
      if (c.type == "fdAT") {
        EXPECT_EQ(U32(&z[0]), expectSeq++);
        z.erase(z.begin(), z.begin() + 4);
      }
      PaintRgbRows(Inflate(z, size_t(area.Height()) * (1 + 3 * area.Width())), canvas, area);
      p.frames.emplace_back(canvas, delay);
    }
  }
  return p;
}

TEST(ApngWriter, StoresChangedAreasMergesEqualFramesAndPlaysBackTheSameImages) {
  const int w = 9, h = 5;
  std::vector<Bitmap> frames;
  Bitmap f(w, h);
  frames.push_back(f);                        // 0: black
  frames.push_back(f);                        // 1: equal, merged into 0
  f.SetPixel(5, 3, Rgb(200, 0, 0));
  frames.push_back(f);                        // 2: one pixel
  f.SetPixel(1, 1, Rgb(0, 200, 0));
  f.SetPixel(6, 4, Rgb(0, 0, 200));
  frames.push_back(f);                        // 3: area (1,1)-(7,5)
  const uint32_t delays[] = {10, 20, 30, 40};
  const std::string path = testing::TempDir() + "kv_writer_anim.png";
  {
    ApngWriter writer(path, w, h);
    for (size_t i = 0; i < frames.size(); ++i) writer.AddFrame(frames[i], delays[i]);
    EXPECT_THROW(writer.AddFrame(Bitmap(w + 1, h), 5), std::invalid_argument);
    writer.Finish();
    EXPECT_EQ(writer.FramesWritten(), 3u);
  }
  const Bytes file = ReadFile(path);
  const Played p = Play(file, w, h);
  EXPECT_EQ(p.declaredFrames, 3u);
  ASSERT_EQ(p.frames.size(), 3u);
  EXPECT_EQ(p.frames[0].first.Pixels(), frames[0].Pixels());
  EXPECT_EQ(p.frames[0].second, 30u);
  EXPECT_EQ(p.frames[1].first.Pixels(), frames[2].Pixels());
  EXPECT_EQ(p.frames[2].first.Pixels(), frames[3].Pixels());
  EXPECT_EQ(p.frames[2].second, 40u);
  // Only the changed rectangles were stored.
  const auto chunks = Chunks(file);
  std::vector<Bytes> fctl;
  for (const auto& c : chunks)
    if (c.type == "fcTL") fctl.push_back(c.data);
  ASSERT_EQ(fctl.size(), 3u);
  EXPECT_EQ(Bytes(fctl[1].begin() + 4, fctl[1].begin() + 20), Bytes({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 3}));
  EXPECT_EQ(Bytes(fctl[2].begin() + 4, fctl[2].begin() + 20), Bytes({0, 0, 0, 6, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 1}));
}

TEST(ApngWriter, DelaysBeyondSixteenBitsAreSplitAndTheDestructorFinishes) {
  const std::string path = testing::TempDir() + "kv_writer_long.png";
  {
    ApngWriter writer(path, 2, 2, 1);
    writer.AddFrame(Bitmap(2, 2), 40000);
    writer.AddFrame(Bitmap(2, 2), 40000);
  }
  const Played p = Play(ReadFile(path), 2, 2);
  ASSERT_EQ(p.frames.size(), 2u);
  EXPECT_EQ(p.frames[0].second + p.frames[1].second, 80000u);
  EXPECT_EQ(p.frames[1].first.Pixels(), Bitmap(2, 2).Pixels());
}

// A poster is the still image that viewers without animation show; the
// animation itself is the same as without it.
TEST(ApngWriter, APosterIsTheStillImageAndNoFrame) {
  const int w = 4, h = 3;
  Bitmap black(w, h), poster(w, h), moved(w, h);
  poster.SetPixel(2, 1, Rgb(10, 20, 30));
  moved.SetPixel(0, 2, Rgb(200, 0, 0));
  const std::string path = testing::TempDir() + "kv_writer_poster.png";
  {
    ApngWriter writer(path, w, h);
    writer.AddFrame(black, 100);
    writer.AddFrame(moved, 200);
    writer.SetPoster(poster);
    writer.Finish();
  }
  const Bytes file = ReadFile(path);
  const auto chunks = Chunks(file);
  ASSERT_GE(chunks.size(), 4u);
  EXPECT_EQ(chunks[1].type, "acTL");
  ASSERT_EQ(chunks[2].type, "IDAT");
  Bitmap still(w, h, Rgb(1, 1, 1));
  PaintRgbRows(Inflate(chunks[2].data, size_t(h) * (1 + 3 * w)), still, Rect{0, 0, w, h});
  EXPECT_EQ(still.Pixels(), poster.Pixels());
  const Played p = Play(file, w, h);
  EXPECT_EQ(p.declaredFrames, 2u);
  ASSERT_EQ(p.frames.size(), 2u);
  EXPECT_EQ(p.frames[0].first.Pixels(), black.Pixels());
  EXPECT_EQ(p.frames[1].first.Pixels(), moved.Pixels());
}

}  // namespace
}  // namespace kv
