// Builds small PNG files byte by byte for the decoder's tests and the fuzzer's
// seed corpus: any chunk list, CRCs computed, and indexed image data packed
// and filtered with a chosen filter per row, so that every filter type and
// bit depth can be exercised and any field can be damaged on purpose.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvtest {

using Bytes = std::vector<uint8_t>;

inline void PutU32(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

struct Chunk {
  std::string type;  // four letters
  Bytes data;
};

// Signature plus the chunks, each with its length and correct CRC.
inline Bytes AssemblePng(const std::vector<Chunk>& chunks) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (const Chunk& c : chunks) {
    PutU32(out, static_cast<uint32_t>(c.data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), c.type.begin(), c.type.end());
    out.insert(out.end(), c.data.begin(), c.data.end());
    PutU32(out, static_cast<uint32_t>(crc32(0, out.data() + typeAt, static_cast<uInt>(c.data.size() + 4))));
  }
  return out;
}

inline Bytes IhdrData(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType = 3, uint8_t interlace = 0) {
  Bytes d;
  PutU32(d, width);
  PutU32(d, height);
  d.insert(d.end(), {depth, colourType, 0, 0, interlace});
  return d;
}

inline Bytes PlteData(const std::vector<uint32_t>& rgb) {
  Bytes d;
  for (uint32_t c : rgb) d.insert(d.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
  return d;
}

inline Bytes Deflate(const Bytes& in, int level = 9) {
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), level) != Z_OK)
    throw std::runtime_error("compress2 failed");
  out.resize(size);
  return out;
}

inline int PaethPredictor(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

// Packs one index byte per pixel into rows of `depth` bits, then filters row
// y with filters[y % filters.size()]: the bytes that go into the zlib stream.
inline Bytes FilteredRows(uint32_t width, uint32_t height, int depth, const Bytes& indices, const std::vector<uint8_t>& filters) {
  const size_t rowBytes = (static_cast<size_t>(width) * depth + 7) / 8;
  std::vector<Bytes> packed(height, Bytes(rowBytes, 0));
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const size_t bit = static_cast<size_t>(x) * depth;
      packed[y][bit / 8] |= static_cast<uint8_t>(indices[y * width + x] << (8 - depth - bit % 8));
    }
  Bytes out;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t f = filters[y % filters.size()];
    out.push_back(f);
    for (size_t i = 0; i < rowBytes; ++i) {
      const int raw = packed[y][i];
      const int a = i > 0 ? packed[y][i - 1] : 0;
      const int b = y > 0 ? packed[y - 1][i] : 0;
      const int c = (i > 0 && y > 0) ? packed[y - 1][i - 1] : 0;
      int predictor = 0;
      switch (f) {
        case 1: predictor = a; break;
        case 2: predictor = b; break;
        case 3: predictor = (a + b) / 2; break;
        case 4: predictor = PaethPredictor(a, b, c); break;
        default: predictor = 0;
      }
      out.push_back(static_cast<uint8_t>(raw - predictor));
    }
  }
  return out;
}

struct IndexedImage {
  uint32_t width = 0, height = 0;
  int depth = 4;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  Bytes indices;                  // one per pixel
  std::vector<uint8_t> filters = {0};
  uint32_t gamma = 0;     // gAMA value; 0 writes none
  size_t idatPiece = 0;   // split the stream into IDATs of this size; 0: one IDAT
};

// The chunks of a valid indexed PNG of the image, for tests to alter.
inline std::vector<Chunk> IndexedChunks(const IndexedImage& im) {
  std::vector<Chunk> chunks = {{"IHDR", IhdrData(im.width, im.height, static_cast<uint8_t>(im.depth))}};
  if (im.gamma) {
    Bytes g;
    PutU32(g, im.gamma);
    chunks.push_back({"gAMA", g});
  }
  chunks.push_back({"PLTE", PlteData(im.palette)});
  const Bytes z = Deflate(FilteredRows(im.width, im.height, im.depth, im.indices, im.filters));
  if (im.idatPiece == 0) {
    chunks.push_back({"IDAT", z});
  } else {
    for (size_t at = 0; at < z.size(); at += im.idatPiece)
      chunks.push_back({"IDAT", Bytes(z.begin() + at, z.begin() + std::min(z.size(), at + im.idatPiece))});
  }
  chunks.push_back({"IEND", {}});
  return chunks;
}

inline Bytes IndexedPng(const IndexedImage& im) { return AssemblePng(IndexedChunks(im)); }

// A deterministic pattern of indices below `colours`.
inline Bytes PatternIndices(uint32_t width, uint32_t height, uint32_t colours, uint32_t seed = 1) {
  Bytes out(static_cast<size_t>(width) * height);
  uint32_t s = seed;
  for (auto& v : out) {
    s = s * 1103515245u + 12345u;
    v = static_cast<uint8_t>((s >> 16) % colours);
  }
  return out;
}

inline std::vector<uint32_t> GreyPalette(uint32_t colours) {
  std::vector<uint32_t> p(colours);
  for (uint32_t i = 0; i < colours; ++i) {
    const uint32_t g = colours > 1 ? i * 255 / (colours - 1) : 0;
    p[i] = (g << 16) | (((g * 7) & 0xFF) << 8) | (255 - g);
  }
  p[0] = 0;
  return p;
}

}  // namespace kvtest
