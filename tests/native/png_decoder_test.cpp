#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "saver/graphics/PngDecoder.h"
#include "tests/common/PngFixtures.h"

namespace kv {
namespace {

using kvtest::Bytes;
using kvtest::Chunk;

Bitmap Decode(const Bytes& b) { return DecodePng(b.data(), b.size()); }

kvtest::IndexedImage SmallImage(int depth = 4, std::vector<uint8_t> filters = {0}) {
  kvtest::IndexedImage im;
  im.width = 13;  // not a whole number of bytes at depths 1, 2 and 4
  im.height = 6;
  im.depth = depth;
  const uint32_t colours = depth == 8 ? 200 : (1u << depth);
  im.palette = kvtest::GreyPalette(colours);
  im.indices = kvtest::PatternIndices(im.width, im.height, colours, static_cast<uint32_t>(depth * 31 + filters[0]));
  im.filters = std::move(filters);
  return im;
}

void ExpectDecodesTo(const Bitmap& b, const kvtest::IndexedImage& im) {
  ASSERT_EQ(b.Width(), static_cast<int>(im.width));
  ASSERT_EQ(b.Height(), static_cast<int>(im.height));
  ASSERT_EQ(b.Palette().size(), im.palette.size());
  for (size_t i = 0; i < im.palette.size(); ++i) EXPECT_EQ(b.Palette()[i], im.palette[i]) << "entry " << i;
  ASSERT_EQ(b.Indices(), im.indices);
  for (uint32_t y = 0; y < im.height; ++y)
    for (uint32_t x = 0; x < im.width; ++x)
      ASSERT_EQ(b.Pixel(x, y), im.palette[im.indices[y * im.width + x]]) << x << "," << y;
}

TEST(PngDecoder, EveryBitDepthWithEveryFilter) {
  const std::vector<std::vector<uint8_t>> filterSets = {{0}, {1}, {2}, {3}, {4}, {4, 3, 2, 1, 0, 2}};
  for (int depth : {1, 2, 4, 8}) {
    for (const auto& filters : filterSets) {
      SCOPED_TRACE("depth " + std::to_string(depth) + " filter " + std::to_string(filters[0]));
      const kvtest::IndexedImage im = SmallImage(depth, filters);
      ExpectDecodesTo(Decode(kvtest::IndexedPng(im)), im);
    }
  }
}

TEST(PngDecoder, ImageDataSplitOverManyChunksIncludingEmptyOnes) {
  kvtest::IndexedImage im = SmallImage(4, {4, 1});
  im.idatPiece = 1;
  auto chunks = kvtest::IndexedChunks(im);
  chunks.insert(chunks.begin() + 3, Chunk{"IDAT", {}});
  ExpectDecodesTo(Decode(kvtest::AssemblePng(chunks)), im);
}

TEST(PngDecoder, SkipsUnknownAncillaryChunks) {
  const kvtest::IndexedImage im = SmallImage();
  auto chunks = kvtest::IndexedChunks(im);
  chunks.insert(chunks.begin() + 1, Chunk{"tEXt", {'a', 0, 'b'}});
  chunks.insert(chunks.end() - 1, Chunk{"zzZz", {1, 2, 3}});
  ExpectDecodesTo(Decode(kvtest::AssemblePng(chunks)), im);
}

TEST(PngDecoder, GammaIsAppliedToThePaletteForDisplayGamma22) {
  struct Case {
    uint32_t gamma;
    uint8_t in, out;
  };
  // Hand-computed: out = 255 * (in / 255) ^ (1 / (gamma / 100000 * 2.2)).
  const Case cases[] = {
      {45455, 128, 128},  // the usual sRGB-like file gamma leaves colours alone
      {100000, 128, 186}, {100000, 255, 255}, {50000, 64, 73},
  };
  for (const Case& c : cases) {
    kvtest::IndexedImage im = SmallImage(1);
    im.palette = {0x000000, static_cast<uint32_t>(c.in) * 0x010101u};
    im.gamma = c.gamma;
    const Bitmap b = Decode(kvtest::IndexedPng(im));
    EXPECT_EQ(b.Palette()[0], kBlack) << c.gamma;
    EXPECT_EQ(b.Palette()[1], c.out * 0x010101u) << c.gamma << " " << int(c.in);
    // The pixels are drawn in the corrected colours.
    for (size_t i = 0; i < im.indices.size(); ++i)
      if (im.indices[i] == 1) {
        EXPECT_EQ(b.Pixels()[i], c.out * 0x010101u);
        break;
      }
  }
}

// Each case damages a valid file in one way; the decoder must refuse it with
// a message naming the fault.
TEST(PngDecoder, DamagedDataIsRefusedWithAClearMessage) {
  const kvtest::IndexedImage base = SmallImage(4, {1, 2});
  const Bytes raw = kvtest::FilteredRows(base.width, base.height, base.depth, base.indices, base.filters);
  using Chunks = std::vector<Chunk>;
  struct Case {
    const char* name;
    std::function<Bytes()> make;
    const char* message;
  };
  auto withChunks = [&](std::function<void(Chunks&)> change) {
    return [=] {
      Chunks c = kvtest::IndexedChunks(base);
      change(c);
      return kvtest::AssemblePng(c);
    };
  };
  auto withHeader = [&](uint32_t w, uint32_t h, uint8_t depth, uint8_t type = 3, uint8_t interlace = 0) {
    return withChunks([=](Chunks& c) { c[0].data = kvtest::IhdrData(w, h, depth, type, interlace); });
  };
  const Case cases[] = {
      {"bad signature", [&] { Bytes b = kvtest::IndexedPng(base); b[1] = 'Q'; return b; }, "signature"},
      {"empty input", [] { return Bytes{}; }, "signature"},
      {"bad CRC", [&] { Bytes b = kvtest::IndexedPng(base); b[8 + 8 + 13 + 4 + 8 + 2] ^= 1; return b; }, "CRC"},
      {"chunk length beyond the data",
       [&] { Bytes b = kvtest::IndexedPng(base); b[8 + 25 + 0] = 0x10; return b; }, "beyond the end"},
      {"truncated stream", withChunks([&](Chunks& c) {
         const Bytes z = kvtest::Deflate(raw);
         c[2].data.assign(z.begin(), z.begin() + z.size() / 2);
       }), "ends early"},
      {"missing IEND", withChunks([](Chunks& c) { c.pop_back(); }), "truncated"},
      {"IHDR taller than the data", withHeader(13, 7, 4), "ends early"},
      {"IHDR shorter than the data", withHeader(13, 5, 4), "more image data"},
      {"IHDR narrower than the data", withHeader(12, 6, 4), "more image data"},
      {"index beyond the palette", withChunks([](Chunks& c) { c[1].data.resize(3 * 9); }), "beyond the palette"},
      {"width too large", withHeader(kMaxPngDimension + 1, 6, 4), "too large"},
      {"too many pixels", withHeader(kMaxPngDimension, kMaxPngDimension, 4), "too large"},
      {"zero width", withHeader(0, 6, 4), "no pixels"},
      {"colour type rgb", withHeader(13, 6, 8, 2), "colour type 2"},
      {"interlaced", withHeader(13, 6, 4, 3, 1), "interlaced"},
      {"bit depth 3", withHeader(13, 6, 3), "bit depth"},
      {"palette too long for the depth", withChunks([](Chunks& c) { c[1].data.resize(3 * 17); }), "PLTE"},
      {"palette length not whole entries", withChunks([](Chunks& c) { c[1].data.pop_back(); }), "PLTE"},
      {"no palette", withChunks([](Chunks& c) { c.erase(c.begin() + 1); }), "before the palette"},
      {"no image data", withChunks([](Chunks& c) { c.erase(c.begin() + 2); }), "no image data"},
      {"first chunk not IHDR", withChunks([](Chunks& c) { std::swap(c[0], c[1]); }), "not IHDR"},
      {"unknown critical chunk", withChunks([](Chunks& c) { c.insert(c.begin() + 1, Chunk{"ABCD", {}}); }),
       "critical"},
      {"IDATs with a chunk between",
       withChunks([&](Chunks& c) {
         const Bytes z = kvtest::Deflate(raw);
         c[2].data.assign(z.begin(), z.begin() + 5);
         c.insert(c.begin() + 3, Chunk{"IDAT", Bytes(z.begin() + 5, z.end())});
         c.insert(c.begin() + 3, Chunk{"tEXt", {'x', 0}});
       }), "consecutive"},
      {"filter type 5", withChunks([&](Chunks& c) {
         Bytes r = raw;
         r[2 * ((base.width * 4 + 7) / 8 + 1)] = 5;  // filter byte of the third row
         c[2].data = kvtest::Deflate(r);
       }), "filter type 5"},
      {"not a zlib stream", withChunks([](Chunks& c) { c[2].data = {1, 2, 3, 4, 5, 6}; }), "damaged image data"},
      {"gAMA of zero", withChunks([](Chunks& c) { c.insert(c.begin() + 1, Chunk{"gAMA", {0, 0, 0, 0}}); }), "gAMA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = c.make();
    try {
      DecodePng(bytes.data(), bytes.size());
      ADD_FAILURE() << "decoded";
    } catch (const InvalidImage& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// Decoding every prefix of a file and randomly damaged copies: each must
// either decode or raise InvalidImage, nothing else (the fuzzer does this
// at length under the sanitizers).
TEST(PngDecoder, EveryPrefixAndRandomDamageEndInInvalidImageOrAPicture) {
  kvtest::IndexedImage im = SmallImage(2, {0, 1, 2, 3, 4});
  im.gamma = 45455;
  im.idatPiece = 20;
  const Bytes good = kvtest::IndexedPng(im);
  for (size_t n = 0; n < good.size(); ++n) {
    Bytes prefix(good.begin(), good.begin() + n);
    EXPECT_THROW(DecodePng(prefix.data(), prefix.size()), InvalidImage) << n;
  }
  std::mt19937 rng(7);
  int decoded = 0;
  for (int i = 0; i < 3000; ++i) {
    Bytes b = good;
    const int flips = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < flips; ++k) b[rng() % b.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
    try {
      const Bitmap bm = DecodePng(b.data(), b.size());
      ++decoded;
      EXPECT_LT(*std::max_element(bm.Indices().begin(), bm.Indices().end()), bm.Palette().size());
    } catch (const InvalidImage&) {
    }
  }
  // CRCs catch nearly every flip; only flips in the signature-free tail after IEND pass.
  EXPECT_LT(decoded, 3000);
}

}  // namespace
}  // namespace kv
