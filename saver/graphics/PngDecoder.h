// Our own PNG decoder, over zlib's inflate.
//
// The saver's pictures are indexed PNGs (colour type 3, 1/2/4/8 bits per
// pixel, not interlaced, mostly with a gAMA chunk). That is exactly what this
// reads; everything else is refused with InvalidImage rather than guessed at.
// The input is untrusted as far as this code is concerned: every length is
// checked before use, every chunk's CRC is verified, and the image size is
// capped, so damaged data ends in InvalidImage and never in a read or write
// outside a buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "saver/base/Bitmap.h"

namespace kv {

// A PNG that is damaged or of a kind we do not read. The message says which.
class InvalidImage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Width and height are each limited to this, and their product to
// kMaxPngPixels: far beyond any picture of the saver, small enough that a
// forged header cannot make us allocate gigabytes.
constexpr uint32_t kMaxPngDimension = 16384;
constexpr uint64_t kMaxPngPixels = 1u << 24;

// The display gamma the palette is corrected for when the file has a gAMA chunk.
constexpr double kDisplayGamma = 2.2;

// Decodes one complete PNG file. The bitmap keeps the palette (gamma
// corrected) and the indices; its pixels are the palette colours.
Bitmap DecodePng(const uint8_t* data, size_t size);

}  // namespace kv
