// Crisp pixel art for front ends without a scaler: every picture pixel
// becomes a square block of its colour.
#pragma once

#include <cstddef>
#include <cstdint>

#include "saver/base/Bitmap.h"

namespace kv {

// Enlarges `part` of `picture` (clipped to the picture) into `target`, each
// pixel a factor x factor block of the same colour. `target` holds the
// enlarged picture's pixel (0, 0), rows `targetStride` pixels apart; the
// block of pixel (x, y) starts at (x x factor, y x factor) there. Only the
// blocks of `part` are written.
void EnlargePixels(const Bitmap& picture, const Rect& part, int factor, uint32_t* target, size_t targetStride);

// The same for a window that shows only `part` (clipped to the picture):
// `target` holds the block of the clipped part's top-left pixel, so a buffer
// the size of the enlarged part is enough.
void EnlargePart(const Bitmap& picture, const Rect& part, int factor, uint32_t* target, size_t targetStride);

}  // namespace kv
