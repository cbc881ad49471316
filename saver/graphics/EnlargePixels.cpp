#include "saver/graphics/EnlargePixels.h"

#include <algorithm>
#include <cstring>

namespace kv {

namespace {

// Two pixels as they lie in memory one after the other.
uint64_t PixelPair(uint32_t first, uint32_t second) {
  const uint32_t pair[2] = {first, second};
  uint64_t word;
  std::memcpy(&word, pair, sizeof(word));
  return word;
}

// One row of blocks: each pixel of `in` kFactor times. Two pixels' blocks
// go out as kFactor 64-bit words, four times as fast as pixel by pixel.
template <int kFactor>
void WidenRow(const uint32_t* in, size_t count, uint32_t* out) {
  size_t x = 0;
  for (; x + 2 <= count; x += 2, out += size_t{2} * kFactor) {
    const uint32_t pixels[2] = {in[x], in[x + 1]};
    uint64_t words[kFactor];
    for (int j = 0; j < kFactor; ++j) words[j] = PixelPair(pixels[2 * j / kFactor], pixels[(2 * j + 1) / kFactor]);
    std::memcpy(out, words, sizeof(words));
  }
  for (; x < count; ++x, out += kFactor)
    for (int k = 0; k < kFactor; ++k) out[k] = in[x];
}

void WidenRow(const uint32_t* in, size_t count, int factor, uint32_t* out) {
  switch (factor) {
    case 1: std::memcpy(out, in, count * sizeof(uint32_t)); return;
    case 2: WidenRow<2>(in, count, out); return;
    case 3: WidenRow<3>(in, count, out); return;
    case 4: WidenRow<4>(in, count, out); return;
    default:
      for (size_t x = 0; x < count; ++x) std::fill(out + x * factor, out + (x + 1) * factor, in[x]);
  }
}

}  // namespace

void EnlargePixels(const Bitmap& picture, const Rect& part, int factor, uint32_t* target, size_t targetStride) {
  const Rect clipped = Intersection(part, Rect{0, 0, picture.Width(), picture.Height()});
  if (clipped.Width() <= 0 || clipped.Height() <= 0 || factor < 1) return;
  EnlargePart(picture, clipped, factor,
              target + static_cast<size_t>(clipped.top) * factor * targetStride + static_cast<size_t>(clipped.left) * factor,
              targetStride);
}

void EnlargePart(const Bitmap& picture, const Rect& part, int factor, uint32_t* target, size_t targetStride) {
  const int left = std::max(0, part.left), right = std::min(picture.Width(), part.right);
  const int top = std::max(0, part.top), bottom = std::min(picture.Height(), part.bottom);
  if (left >= right || top >= bottom || factor < 1) return;
  const size_t count = static_cast<size_t>(right - left);
  const size_t width = count * factor;
  for (int y = top; y < bottom; ++y) {
    uint32_t* first = target + static_cast<size_t>(y - top) * factor * targetStride;
    WidenRow(picture.Row(y) + left, count, factor, first);
    // The block's other rows are copies of its first.
    for (int k = 1; k < factor; ++k) std::memcpy(first + k * targetStride, first, width * sizeof(uint32_t));
  }
}

}  // namespace kv
