// Checks every picture linked into the program against the rules of the
// picture set: 4-bit indexed PNG, at most 16 colours with black first, no
// transparency or background chunk, black background, sizes per kind, and
// the frame layout of the animation strips. It reads the files with its own
// chunk reader, independent of the saver's decoder.
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "saver/graphics/Pictures.h"
#include "saver/trains/Catalogue.h"

namespace kv {
namespace {

struct Rgb3 {
  uint8_t r, g, b;
  bool Black() const { return r == 0 && g == 0 && b == 0; }
};

struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<Rgb3> palette;
  std::vector<uint8_t> indices;  // width * height palette indices
  const Rgb3& At(uint32_t x, uint32_t y) const { return palette[indices[y * width + x]]; }
};

uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Reads the file chunk by chunk; every broken rule is added to `problems`.
// Returns the decoded picture when the header and data could be read.
bool ReadPicture(const uint8_t* data, size_t size, Picture& pic, std::vector<std::string>& problems) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) {
    problems.push_back("no PNG signature");
    return false;
  }
  std::vector<uint8_t> compressed;
  bool header = false, ended = false;
  size_t pos = 8;
  while (pos < size) {
    if (ended) {
      problems.push_back("data after IEND");
      break;
    }
    if (size - pos < 12) {
      problems.push_back("truncated chunk");
      return false;
    }
    const uint32_t length = Be32(data + pos);
    if (length > size - pos - 12) {
      problems.push_back("chunk longer than the file");
      return false;
    }
    const std::string type(reinterpret_cast<const char*>(data + pos + 4), 4);
    const uint8_t* body = data + pos + 8;
    const uint32_t crc = uint32_t(crc32(0, data + pos + 4, length + 4));
    if (crc != Be32(body + length)) problems.push_back("bad CRC in " + type);
    if (!header && type != "IHDR") problems.push_back("first chunk is " + type);
    if (type == "IHDR") {
      if (length != 13) {
        problems.push_back("IHDR of wrong length");
        return false;
      }
      header = true;
      pic.width = Be32(body);
      pic.height = Be32(body + 4);
      if (body[8] != 4) problems.push_back("bit depth " + std::to_string(body[8]) + ", not 4");
      if (body[9] != 3) problems.push_back("colour type " + std::to_string(body[9]) + ", not 3");
      if (body[10] != 0 || body[11] != 0) problems.push_back("unknown compression or filter method");
      if (body[12] != 0) problems.push_back("interlaced");
    } else if (type == "PLTE") {
      if (length % 3 != 0 || length == 0 || length > 48) problems.push_back("palette of " + std::to_string(length) + " bytes");
      for (uint32_t i = 0; i + 2 < length; i += 3) pic.palette.push_back({body[i], body[i + 1], body[i + 2]});
      if (!pic.palette.empty() && !pic.palette[0].Black()) problems.push_back("palette entry 0 is not black");
    } else if (type == "tRNS" || type == "bKGD") {
      problems.push_back("has a " + type + " chunk");
    } else if (type == "gAMA") {
      // Any other gamma would shift the colours when the decoder corrects them.
      if (length != 4 || Be32(body) != 45455) problems.push_back("gamma other than 1/2.2");
    } else if (type == "IDAT") {
      if (pic.palette.empty()) problems.push_back("IDAT before PLTE");
      compressed.insert(compressed.end(), body, body + length);
    } else if (type == "IEND") {
      ended = true;
    }
    pos += 12 + length;
  }
  if (!ended) problems.push_back("no IEND");
  if (!header || pic.palette.empty() || compressed.empty() || pic.width == 0 || pic.height == 0 ||
      pic.width > 4096 || pic.height > 4096) {
    problems.push_back("missing header, palette or image data");
    return false;
  }
  const size_t stride = (size_t(pic.width) * 4 + 7) / 8;
  std::vector<uint8_t> raw((stride + 1) * pic.height + 1);
  uLongf rawSize = raw.size();
  if (uncompress(raw.data(), &rawSize, compressed.data(), compressed.size()) != Z_OK ||
      rawSize != (stride + 1) * pic.height) {
    problems.push_back("image data does not inflate to the picture's size");
    return false;
  }
  std::vector<uint8_t> prev(stride, 0), cur(stride);
  pic.indices.resize(size_t(pic.width) * pic.height);
  for (uint32_t y = 0; y < pic.height; ++y) {
    const uint8_t filter = raw[y * (stride + 1)];
    const uint8_t* in = &raw[y * (stride + 1) + 1];
    for (size_t i = 0; i < stride; ++i) {
      const int a = i ? cur[i - 1] : 0, b = prev[i], c = i ? prev[i - 1] : 0;
      switch (filter) {
        case 0: cur[i] = in[i]; break;
        case 1: cur[i] = uint8_t(in[i] + a); break;
        case 2: cur[i] = uint8_t(in[i] + b); break;
        case 3: cur[i] = uint8_t(in[i] + (a + b) / 2); break;
        case 4: cur[i] = uint8_t(in[i] + Paeth(a, b, c)); break;
        default:
          problems.push_back("unknown row filter");
          return false;
      }
    }
    for (uint32_t x = 0; x < pic.width; ++x) {
      const uint8_t v = (cur[x / 2] >> (x % 2 ? 0 : 4)) & 15;
      if (v >= pic.palette.size()) {
        problems.push_back("pixel index outside the palette");
        return false;
      }
      pic.indices[size_t(y) * pic.width + x] = v;
    }
    prev = cur;
  }
  return true;
}

// Frame counts of the animation strips, as the trains use them; each
// frame's last row is black.
const std::map<int, int> kStripFrames = [] {
  std::map<int, int> frames;
  for (const AnimationStrip& s : AnimationStrips()) frames[s.strip] = s.frames;
  return frames;
}();
const std::map<int, int> kStripFrameRows = {{10169, 28}, {10188, 21}, {10189, 21}, {10475, 24}, {10476, 24},
                                            {10477, 7},  {10478, 14}, {10479, 31}, {10499, 31}, {20278, 11},
                                            {20279, 11}};
const int kPantographBases[] = {8910, 10100, 10140, 10180, 10940, 30020};

bool IsPantograph(int n) {
  for (int base : kPantographBases)
    if (n == base + 1 || n == base + 2) return true;
  return false;
}

enum class Kind { Logo, Preview, Gangway, Pantograph, Strip, Plate, LargePlate, CornerLogo, Vehicle };

Kind KindOf(int n) {
  if ((n >= 1 && n <= 7) || n == 10) return Kind::Logo;
  if (n >= 51 && n <= 56) return Kind::Preview;
  if (n == 101 || n == 102) return Kind::Gangway;
  if (IsPantograph(n)) return Kind::Pantograph;
  if (kStripFrames.count(n)) return Kind::Strip;
  if (n >= 9001 && n <= 9018) return Kind::Plate;
  if (n >= 9021 && n <= 9038) return Kind::LargePlate;
  if (n == 9101 || n == 9102) return Kind::CornerLogo;
  return Kind::Vehicle;
}

// Everything the picture set must hold besides the vehicles.
std::vector<int> FixedNumbers() {
  std::vector<int> numbers = {1, 2, 3, 4, 5, 6, 7, 10, 51, 52, 53, 54, 55, 56, 101, 102, 9101, 9102};
  for (int base : kPantographBases) {
    numbers.push_back(base + 1);
    numbers.push_back(base + 2);
  }
  for (const auto& [n, frames] : kStripFrames) numbers.push_back(n);
  for (int n = 9001; n <= 9018; ++n) {
    numbers.push_back(n);
    numbers.push_back(n + 20);
  }
  return numbers;
}

bool SizeWithin(const Picture& p, uint32_t minW, uint32_t maxW, uint32_t minH, uint32_t maxH) {
  return p.width >= minW && p.width <= maxW && p.height >= minH && p.height <= maxH;
}

// The rules that depend on what the picture is for.
void CheckKind(int n, const Picture& p, std::vector<std::string>& problems) {
  const auto size = std::to_string(p.width) + " x " + std::to_string(p.height);
  bool ok = true;
  switch (KindOf(n)) {
    case Kind::Logo: ok = SizeWithin(p, 1, 300, 1, 200); break;
    case Kind::Preview: ok = SizeWithin(p, 222, 472, 21, 32); break;
    case Kind::Gangway: ok = SizeWithin(p, 9, 9, 77, 77); break;
    case Kind::Pantograph: ok = SizeWithin(p, 48, 90, 33, 35); break;
    case Kind::Plate: ok = SizeWithin(p, 1, 304, 1, 89); break;
    case Kind::LargePlate: ok = SizeWithin(p, 1, 346, 1, 100); break;
    case Kind::CornerLogo: ok = SizeWithin(p, 186, 186, n == 9101 ? 46 : 64, n == 9101 ? 46 : 64); break;
    case Kind::Vehicle: ok = SizeWithin(p, 1, 900, 1, 122); break;
    case Kind::Strip: {
      const uint32_t frames = kStripFrames.at(n), rows = kStripFrameRows.at(n);
      ok = p.height == frames * rows;
      for (uint32_t f = 0; ok && f < frames; ++f) {
        const uint32_t y = (f + 1) * rows - 1;
        for (uint32_t x = 0; x < p.width; ++x)
          if (!p.At(x, y).Black()) {
            problems.push_back("separator row of frame " + std::to_string(f) + " is not black");
            break;
          }
      }
      break;
    }
  }
  if (!ok) problems.push_back("size " + size + " outside its range");
  if (KindOf(n) == Kind::Strip) return;
  // Black background: the corners are empty.
  for (auto [x, y] : {std::pair{0u, 0u}, {p.width - 1, 0u}, {0u, p.height - 1}, {p.width - 1, p.height - 1}})
    if (!p.At(x, y).Black()) problems.push_back("corner not black");
  if (KindOf(n) == Kind::Vehicle) {
    bool standing = false;
    for (uint32_t x = 0; x < p.width; ++x) standing = standing || !p.At(x, p.height - 1).Black();
    if (!standing) problems.push_back("nothing stands on the bottom row");
  }
}

std::vector<std::string> CheckPicture(int number, const uint8_t* data, size_t size, Picture& pic) {
  std::vector<std::string> problems;
  if (ReadPicture(data, size, pic, problems)) CheckKind(number, pic, problems);
  return problems;
}

std::map<int, Picture> AllPictures() {
  std::map<int, Picture> all;
  for (int n = 1; n <= 65535; ++n) {
    const uint8_t* data;
    size_t size;
    if (!FindPictureData(n, &data, &size)) continue;
    Picture pic;
    const auto problems = CheckPicture(n, data, size, pic);
    for (const auto& p : problems) ADD_FAILURE() << "picture " << n << ": " << p;
    all[n] = std::move(pic);
  }
  return all;
}

TEST(PictureSet, EveryPictureKeepsTheFormatSizeAndBackgroundRules) {
  const auto all = AllPictures();
  EXPECT_FALSE(all.empty());
}

// The saver's own loader must show every picture with exactly the file's
// colours: its gamma correction is neutral for our gamma of 1/2.2.
TEST(PictureSet, TheSaversLoaderShowsEveryPictureWithItsOwnColours) {
  for (const auto& [n, pic] : AllPictures()) {
    const auto bitmap = CreatePicture(n);
    ASSERT_EQ(bitmap->Width(), int(pic.width)) << n;
    ASSERT_EQ(bitmap->Height(), int(pic.height)) << n;
    int wrong = 0;
    for (uint32_t y = 0; y < pic.height; ++y)
      for (uint32_t x = 0; x < pic.width; ++x) {
        const Rgb3& c = pic.At(x, y);
        wrong += bitmap->Pixel(int(x), int(y)) != Rgb(c.r, c.g, c.b);
      }
    EXPECT_EQ(wrong, 0) << "picture " << n;
  }
}

TEST(PictureSet, HoldsEveryFixedPictureWithMatchingPairs) {
  const auto all = AllPictures();
  for (int n : FixedNumbers()) EXPECT_TRUE(all.count(n)) << "picture " << n << " missing";
  int vehicles = 0;
  for (const auto& [n, pic] : all) vehicles += KindOf(n) == Kind::Vehicle;
  EXPECT_EQ(vehicles, 50);
  for (int base : kPantographBases) {
    if (!all.count(base + 1) || !all.count(base + 2)) continue;
    const Picture &up = all.at(base + 1), &down = all.at(base + 2);
    EXPECT_EQ(up.width, down.width) << base;
    EXPECT_EQ(up.height, down.height) << base;
  }
  for (int n = 9001; n <= 9018; ++n) {
    if (!all.count(n) || !all.count(n + 20)) continue;
    EXPECT_GT(all.at(n + 20).width, all.at(n).width) << "plate " << n + 20 << " is not the larger one";
  }
  for (int n = 51; n <= 55; n += 2) {
    if (!all.count(n) || !all.count(n + 1)) continue;
    EXPECT_EQ(all.at(n).width, all.at(n + 1).width) << n;
    EXPECT_EQ(all.at(n).height, all.at(n + 1).height) << n;
  }
}

// The checker itself must notice a broken picture: each damage applied to a
// good picture gives the complaint in the table.
std::vector<uint8_t> Chunk(const std::string& type, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> out;
  out.reserve(12 + body.size());
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(body.size() >> s));
  for (char c : type) out.push_back(uint8_t(c));
  for (uint8_t b : body) out.push_back(b);
  const uint32_t crc = uint32_t(crc32(0, out.data() + 4, uInt(body.size() + 4)));
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(crc >> s));
  return out;
}

std::vector<uint8_t> InsertAfterHeader(std::vector<uint8_t> file, const std::vector<uint8_t>& chunk) {
  file.insert(file.begin() + 8 + 25, chunk.begin(), chunk.end());
  return file;
}

std::vector<uint8_t> PatchHeader(std::vector<uint8_t> file, size_t offset, uint8_t value) {
  file[16 + offset] = value;  // into the IHDR body, then mend its CRC
  const uint32_t crc = uint32_t(crc32(0, file.data() + 12, 17));
  for (int i = 0; i < 4; ++i) file[29 + i] = uint8_t(crc >> (24 - 8 * i));
  return file;
}

size_t FindChunk(const std::vector<uint8_t>& file, const char* type) {
  for (size_t pos = 8; pos + 8 <= file.size(); pos += 12 + Be32(&file[pos]))
    if (std::memcmp(&file[pos + 4], type, 4) == 0) return pos;
  return 0;
}

TEST(PictureSet, CheckerRejectsBrokenPictures) {
  const uint8_t* data;
  size_t size;
  ASSERT_TRUE(FindPictureData(101, &data, &size));
  const std::vector<uint8_t> good(data, data + size);
  Picture pic;
  ASSERT_TRUE(CheckPicture(101, good.data(), good.size(), pic).empty());

  std::vector<uint8_t> whitePalette = good;
  const size_t plte = FindChunk(whitePalette, "PLTE");
  ASSERT_NE(plte, 0u);
  whitePalette[plte + 8] = 255;  // entry 0 red channel, CRC now wrong as well

  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    int number;
    std::string complaint;
  };
  const std::vector<Case> cases = {
      {"transparency", InsertAfterHeader(good, Chunk("tRNS", {0})), 101, "has a tRNS chunk"},
      {"background", InsertAfterHeader(good, Chunk("bKGD", {0})), 101, "has a bKGD chunk"},
      {"other gamma", InsertAfterHeader(good, Chunk("gAMA", {0, 1, 0x86, 0xa0})), 101, "gamma other than 1/2.2"},
      {"8 bits", PatchHeader(good, 8, 8), 101, "bit depth 8, not 4"},
      {"interlaced", PatchHeader(good, 12, 1), 101, "interlaced"},
      {"palette not black", whitePalette, 101, "palette entry 0 is not black"},
      {"wrong size for a pantograph", good, 8911, "size 9 x 77 outside its range"},
      {"not a strip layout", good, 10477, "size 9 x 77 outside its range"},
  };
  for (const Case& c : cases) {
    Picture p;
    const auto problems = CheckPicture(c.number, c.file.data(), c.file.size(), p);
    bool found = false;
    for (const auto& text : problems) found = found || text == c.complaint;
    EXPECT_TRUE(found) << c.name;
  }
}

}  // namespace
}  // namespace kv
