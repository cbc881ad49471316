#include "saver/graphics/PngDecoder.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t ReadU32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

constexpr uint32_t ChunkType(const char (&name)[5]) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(name[0])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(name[1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(name[2])) << 8) | static_cast<uint8_t>(name[3]);
}

std::string TypeName(uint32_t type) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((type >> shift) & 0xFF);
    s += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return s;
}

[[noreturn]] void Fail(const std::string& what) { throw InvalidImage("PNG: " + what); }

struct Header {
  uint32_t width = 0, height = 0;
  int bitDepth = 0;
};

// Inflates the IDAT stream chunk by chunk straight into the filtered image
// buffer, which IHDR fixes to exactly rows x (1 + row bytes).
class ImageDataStream {
 public:
  explicit ImageDataStream(size_t expected) : raw_(expected) {
    std::memset(&z_, 0, sizeof z_);
    if (inflateInit(&z_) != Z_OK) Fail("cannot start inflate");
    z_.next_out = raw_.data();
    z_.avail_out = static_cast<uInt>(raw_.size());
  }
  ~ImageDataStream() { inflateEnd(&z_); }
  ImageDataStream(const ImageDataStream&) = delete;
  ImageDataStream& operator=(const ImageDataStream&) = delete;

  void Feed(const uint8_t* data, size_t size) {
    if (ended_) return;  // bytes after the end of the stream carry nothing
    z_.next_in = const_cast<Bytef*>(data);
    z_.avail_in = static_cast<uInt>(size);
    while (true) {
      const bool full = z_.avail_out == 0;
      uint8_t spill[1];
      if (full) {
        // The image is complete; the stream may still hold its end marker,
        // but any further byte of image data means IHDR lied.
        z_.next_out = spill;
        z_.avail_out = sizeof spill;
      }
      // Z_FINISH: when the whole stream is in one piece, inflate then needs
      // no sliding window (saves allocating and filling 32 KB); otherwise it
      // carries on as with Z_NO_FLUSH.
      const int rc = inflate(&z_, Z_FINISH);
      if (full) {
        if (z_.avail_out == 0) Fail("more image data than the header's size");
        z_.next_out = raw_.data() + raw_.size();
        z_.avail_out = 0;
      }
      if (rc == Z_STREAM_END) {
        ended_ = true;
        return;
      }
      // Z_BUF_ERROR: out of input or output; neither is an error here.
      if (rc != Z_OK && rc != Z_BUF_ERROR)
        Fail(std::string("damaged image data (") + (z_.msg ? z_.msg : "inflate error") + ")");
      // All input taken: wait for the next chunk, unless the image just
      // filled up (one more pass then checks that nothing follows). With
      // input left the image is full, and each pass with the one-byte spill
      // either takes input or fails, so this ends.
      if (z_.avail_in == 0 && (full || z_.avail_out != 0)) return;
    }
  }

  // The filtered image, once the stream has ended with it complete.
  std::vector<uint8_t> Finish() {
    if (!ended_ || z_.avail_out != 0) Fail("image data ends early");
    return std::move(raw_);
  }

 private:
  z_stream z_;
  std::vector<uint8_t> raw_;
  bool ended_ = false;
};

uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  if (pb <= pc) return static_cast<uint8_t>(b);
  return static_cast<uint8_t>(c);
}

// Undoes the row filters in place. Indexed images filter byte by byte (the
// "pixel" distance is one byte for every bit depth up to 8).
void Unfilter(std::vector<uint8_t>& raw, size_t rowBytes, uint32_t rows) {
  const size_t stride = rowBytes + 1;
  const uint8_t* prior = nullptr;
  for (uint32_t y = 0; y < rows; ++y) {
    uint8_t* row = raw.data() + y * stride + 1;
    const uint8_t filter = row[-1];
    switch (filter) {
      case 0:
        break;
      case 1:
        for (size_t i = 1; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - 1]);
        break;
      case 2:
        if (prior)
          for (size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(row[i] + prior[i]);
        break;
      case 3:
        if (prior) {
          row[0] = static_cast<uint8_t>(row[0] + (prior[0] >> 1));
          for (size_t i = 1; i < rowBytes; ++i)
            row[i] = static_cast<uint8_t>(row[i] + ((row[i - 1] + prior[i]) >> 1));
        } else {
          for (size_t i = 1; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(row[i] + (row[i - 1] >> 1));
        }
        break;
      case 4:
        if (prior) {
          row[0] = static_cast<uint8_t>(row[0] + prior[0]);
          for (size_t i = 1; i < rowBytes; ++i)
            row[i] = static_cast<uint8_t>(row[i] + Paeth(row[i - 1], prior[i], prior[i - 1]));
        } else {  // with no row above, Paeth always picks the left byte
          for (size_t i = 1; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - 1]);
        }
        break;
      default:
        Fail("unknown filter type " + std::to_string(filter) + " in row " + std::to_string(y));
    }
    prior = row;
  }
}

// Unpacks rows of 1, 2, 4 or 8 bits per pixel into one index byte per pixel.
std::vector<uint8_t> Unpack(const std::vector<uint8_t>& raw, const Header& h, size_t rowBytes) {
  std::vector<uint8_t> indices(static_cast<size_t>(h.width) * h.height);
  const size_t stride = rowBytes + 1;
  const int depth = h.bitDepth;
  for (uint32_t y = 0; y < h.height; ++y) {
    const uint8_t* in = raw.data() + y * stride + 1;
    uint8_t* out = indices.data() + static_cast<size_t>(y) * h.width;
    if (depth == 8) {
      std::memcpy(out, in, h.width);
      continue;
    }
    const int perByte = 8 / depth;
    const uint8_t mask = static_cast<uint8_t>((1u << depth) - 1);
    const uint32_t whole = h.width / perByte;
    for (uint32_t b = 0; b < whole; ++b) {
      const uint8_t v = in[b];
      for (int k = 0; k < perByte; ++k) *out++ = (v >> (8 - depth * (k + 1))) & mask;
    }
    const uint32_t rest = h.width % perByte;
    for (uint32_t k = 0; k < rest; ++k) *out++ = (in[whole] >> (8 - depth * (k + 1))) & mask;
  }
  return indices;
}

uint8_t GammaCorrect(uint8_t value, double exponent) {
  const double v = std::pow(value / 255.0, exponent) * 255.0 + 0.5;
  return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
}

}  // namespace

Bitmap DecodePng(const uint8_t* data, size_t size) {
  if (!data || size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0)
    Fail("not a PNG file (bad signature)");

  Header h;
  bool haveHeader = false, sawData = false, sawEnd = false;
  uint32_t gamma = 0;  // gAMA value x 100000; 0 when absent
  std::vector<Color> palette;
  size_t rowBytes = 0;
  std::unique_ptr<ImageDataStream> stream;
  std::vector<uint32_t> pixelStorage;
  uint32_t previousType = 0;

  size_t pos = sizeof kSignature;
  while (!sawEnd) {
    if (size - pos < 12) Fail("file ends inside a chunk (truncated)");
    const uint32_t length = ReadU32(data + pos);
    const uint32_t type = ReadU32(data + pos + 4);
    if (length > 0x7FFFFFFFu || length > size - pos - 12)
      Fail("chunk " + TypeName(type) + " claims " + std::to_string(length) + " bytes beyond the end of the data");
    const uint8_t* body = data + pos + 8;
    const uint32_t storedCrc = ReadU32(body + length);
    const uint32_t crc = static_cast<uint32_t>(crc32(0, data + pos + 4, length + 4));
    if (crc != storedCrc) Fail("CRC mismatch in chunk " + TypeName(type));
    pos += 12 + static_cast<size_t>(length);

    if (!haveHeader && type != ChunkType("IHDR")) Fail("first chunk is " + TypeName(type) + ", not IHDR");
    switch (type) {
      case ChunkType("IHDR"): {
        if (haveHeader) Fail("second IHDR");
        if (length != 13) Fail("IHDR has the wrong length");
        h.width = ReadU32(body);
        h.height = ReadU32(body + 4);
        h.bitDepth = body[8];
        const int colourType = body[9];
        if (h.width == 0 || h.height == 0) Fail("image has no pixels");
        if (h.width > kMaxPngDimension || h.height > kMaxPngDimension ||
            static_cast<uint64_t>(h.width) * h.height > kMaxPngPixels)
          Fail("image too large (" + std::to_string(h.width) + " x " + std::to_string(h.height) + ")");
        if (colourType != 3) Fail("colour type " + std::to_string(colourType) + " not supported (indexed only)");
        if (h.bitDepth != 1 && h.bitDepth != 2 && h.bitDepth != 4 && h.bitDepth != 8)
          Fail("bit depth " + std::to_string(h.bitDepth) + " invalid for an indexed image");
        if (body[10] != 0) Fail("unknown compression method");
        if (body[11] != 0) Fail("unknown filter method");
        if (body[12] != 0) Fail("interlaced images not supported");
        rowBytes = (static_cast<size_t>(h.width) * h.bitDepth + 7) / 8;
        // The largest buffer first, ahead of the working buffers (see Bitmap::FromIndexed).
        pixelStorage.reserve(static_cast<size_t>(h.width) * h.height);
        haveHeader = true;
        break;
      }
      case ChunkType("PLTE"): {
        if (!palette.empty()) Fail("second PLTE");
        if (sawData) Fail("PLTE after the image data");
        if (length == 0 || length % 3 != 0 || length / 3 > (1u << h.bitDepth))
          Fail("PLTE has an invalid length for the bit depth");
        for (uint32_t i = 0; i < length; i += 3) palette.push_back(Rgb(body[i], body[i + 1], body[i + 2]));
        break;
      }
      case ChunkType("gAMA"):
        if (length != 4) Fail("gAMA has the wrong length");
        gamma = ReadU32(body);
        if (gamma == 0) Fail("gAMA of zero");
        break;
      case ChunkType("IDAT"):
        if (palette.empty()) Fail("image data before the palette");
        if (sawData && previousType != ChunkType("IDAT")) Fail("IDAT chunks are not consecutive");
        if (!stream) stream = std::make_unique<ImageDataStream>(h.height * (rowBytes + 1));
        stream->Feed(body, length);
        sawData = true;
        break;
      case ChunkType("IEND"):
        sawEnd = true;
        break;
      default:
        // Bit 5 of the first letter: lower case marks a chunk that can be skipped.
        if (!(type & 0x20000000u)) Fail("unknown critical chunk " + TypeName(type));
        break;
    }
    previousType = type;
  }
  if (!sawData) Fail("no image data");

  std::vector<uint8_t> indices;
  {
    std::vector<uint8_t> raw = stream->Finish();
    stream.reset();  // inflate's memory goes before the bitmap's arrives
    Unfilter(raw, rowBytes, h.height);
    indices = Unpack(raw, h, rowBytes);
  }

  const uint8_t highest = *std::max_element(indices.begin(), indices.end());
  if (highest >= palette.size())
    Fail("palette index " + std::to_string(highest) + " beyond the palette of " + std::to_string(palette.size()));

  if (gamma != 0) {
    // The file's encoding gamma is gamma / 100000; decoding for a display of
    // gamma 2.2 raises each sample to 1 / (file gamma x display gamma).
    const double exponent = 1.0 / (gamma / 100000.0 * kDisplayGamma);
    for (Color& c : palette)
      c = Rgb(GammaCorrect(RedOf(c), exponent), GammaCorrect(GreenOf(c), exponent), GammaCorrect(BlueOf(c), exponent));
  }
  return Bitmap::FromIndexed(static_cast<int>(h.width), static_cast<int>(h.height), std::move(indices), std::move(palette),
                             std::move(pixelStorage));
}

}  // namespace kv
