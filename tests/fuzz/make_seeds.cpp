// Writes small valid PNG files into a folder as the fuzzer's seeds: every bit
// depth and filter type, gamma, split image data, an ancillary chunk.
#include <cstdio>
#include <string>

#include "tests/common/PngFixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  int written = 0;
  for (int depth : {1, 2, 4, 8}) {
    for (uint8_t filter = 0; filter <= 5; ++filter) {
      kvtest::IndexedImage im;
      im.width = 5 + depth;
      im.height = 4;
      im.depth = depth;
      const uint32_t colours = depth == 8 ? 40 : (1u << depth);
      im.palette = kvtest::GreyPalette(colours);
      im.indices = kvtest::PatternIndices(im.width, im.height, colours, filter + 1);
      im.filters = filter < 5 ? std::vector<uint8_t>{filter} : std::vector<uint8_t>{0, 1, 2, 3, 4};
      im.gamma = filter % 2 ? 45455 : 0;
      im.idatPiece = filter == 5 ? 7 : 0;
      auto chunks = kvtest::IndexedChunks(im);
      if (filter == 3) chunks.insert(chunks.begin() + 1, kvtest::Chunk{"tEXt", {'k', 0, 'v'}});
      const kvtest::Bytes png = kvtest::AssemblePng(chunks);
      const std::string path = dir + "/seed_d" + std::to_string(depth) + "_f" + std::to_string(filter) + ".png";
      FILE* f = std::fopen(path.c_str(), "wb");
      if (!f || std::fwrite(png.data(), 1, png.size(), f) != png.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
      }
      ++written;
    }
  }
  std::printf("%d seeds\n", written);
  return 0;
}
