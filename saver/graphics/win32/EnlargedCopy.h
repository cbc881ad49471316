// Puts show pictures on a device context with every picture pixel a
// factor x factor block of its colour: crisp pixels, no smoothing. The
// saver's window and its preview both copy this way.
//
// The blocks are made here (kv::EnlargePart) rather than by StretchDIBits,
// which Wine does slowly (frames of over 100 ms at 3840x2160); the copy to
// the device is then 1:1, one per part as long as it fits the buffer, which
// is kept between frames. A larger part (a whole-screen repaint) goes in
// pieces of rows, so that no copy needs a buffer of the screen's size.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "saver/base/Bitmap.h"

namespace kv {

class EnlargedCopy {
 public:
  // The most screen pixels one piece holds (1.5 MB): a train's band-wide
  // changed box at 3840 pixels and pixel size 3 fits.
  static constexpr size_t kPiecePixels = size_t{384} * 1024;

  // Copies `part` of `picture` to `dc`, the picture's pixel (0, 0) at
  // `origin` (device coordinates), as far as the part lies in the picture
  // and in what `dc` lets be drawn (its clip box).
  void Copy(HDC dc, const Bitmap& picture, const Rect& part, int factor, POINT origin);

 private:
  std::vector<uint32_t> pieces_;  // a piece of a part, enlarged
};

}  // namespace kv
