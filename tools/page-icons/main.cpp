// page-icons: the web page's icons (the favicon and the installed page's
// icons), made from the corner logo's emblem, the wheel under the
// pantograph, with the saver's own PNG decoder and writer: each emblem
// pixel a square block, on the logo's own background colour.
//
// Usage: page-icons PICTURE_FOLDER OUTPUT_FOLDER
//   writes icon-48.png, icon-192.png and icon-512.png
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "saver/base/Bitmap.h"
#include "saver/graphics/PngDecoder.h"
#include "saver/graphics/PngWriter.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLogoPicture = 9101;
// The emblem's square in the logo, with a little of the face around it.
constexpr kv::Rect kEmblem{5, 4, 43, 42};

struct Icon {
  int size;
  int factor;  // emblem pixels to icon pixels
};
constexpr Icon kIcons[] = {{48, 1}, {192, 4}, {512, 12}};

kv::Bitmap MakeIcon(const kv::Bitmap& logo, const Icon& icon) {
  const kv::Color face = logo.Pixel(kEmblem.left, kEmblem.top);
  kv::Bitmap out(icon.size, icon.size, face);
  const int margin = (icon.size - kEmblem.Width() * icon.factor) / 2;
  for (int y = 0; y < kEmblem.Height() * icon.factor; ++y) {
    uint32_t* row = out.Row(margin + y);
    for (int x = 0; x < kEmblem.Width() * icon.factor; ++x)
      row[margin + x] = logo.Pixel(kEmblem.left + x / icon.factor, kEmblem.top + y / icon.factor);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: page-icons PICTURE_FOLDER OUTPUT_FOLDER\n");
    return 2;
  }
  const fs::path logoFile = fs::path(argv[1]) / (std::to_string(kLogoPicture) + ".png");
  try {
    std::ifstream in(logoFile, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const kv::Bitmap logo = kv::DecodePng(bytes.data(), bytes.size());
    if (logo.Width() < kEmblem.right || logo.Height() < kEmblem.bottom)
      throw std::runtime_error("the logo is too small for its emblem");
    for (const Icon& icon : kIcons) {
      if (kEmblem.Width() * icon.factor > icon.size || kEmblem.Height() * icon.factor > icon.size)
        throw std::runtime_error("the emblem does not fit an icon of " + std::to_string(icon.size));
      kv::WritePng(MakeIcon(logo, icon), (fs::path(argv[2]) / ("icon-" + std::to_string(icon.size) + ".png")).string());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "page-icons: %s: %s\n", logoFile.c_str(), e.what());
    return 1;
  }
  return 0;
}
