#include "saver/graphics/EnlargePixels.h"

#include <algorithm>
#include <cstring>

namespace kv {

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
  const size_t width = static_cast<size_t>(right - left) * factor;
  for (int y = top; y < bottom; ++y) {
    const uint32_t* in = picture.Row(y) + left;
    uint32_t* first = target + static_cast<size_t>(y - top) * factor * targetStride;
    uint32_t* out = first;
    for (int x = left; x < right; ++x, out += factor) std::fill(out, out + factor, in[x - left]);
    // The block's other rows are copies of its first.
    for (int k = 1; k < factor; ++k) std::memcpy(first + k * targetStride, first, width * sizeof(uint32_t));
  }
}

}  // namespace kv
