// A bitmap in memory: 32-bit pixels (0x00RRGGBB), and for a decoded picture
// also its palette and the 4-bit indices it was stored with.
//
// Every picture of the saver is a 16-colour indexed PNG; the show draws them
// opaquely and composes whole trains from them. Keeping the pixels in direct
// colour makes every copy a plain memory copy; keeping palette and indices
// lets a palette screen select the picture's own colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

// 0x00RRGGBB. The top byte is a flag: 0x02 marks a palette-relative colour
// (the PALETTERGB form) for drawing on palette screens; bitmaps never store it.
using Color = uint32_t;

constexpr Color Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return (static_cast<Color>(r) << 16) | (static_cast<Color>(g) << 8) | b;
}
constexpr Color PaletteRgb(uint8_t r, uint8_t g, uint8_t b) { return 0x02000000u | Rgb(r, g, b); }
constexpr Color ColorOnly(Color c) { return c & 0x00FFFFFFu; }
constexpr uint8_t RedOf(Color c) { return (c >> 16) & 0xFF; }
constexpr uint8_t GreenOf(Color c) { return (c >> 8) & 0xFF; }
constexpr uint8_t BlueOf(Color c) { return c & 0xFF; }

constexpr Color kBlack = 0;

// Left, top, right, bottom; right and bottom exclusive.
struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool Empty() const { return Width() <= 0 || Height() <= 0; }
  bool operator==(const Rect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// The part both rectangles share; when they share none, an empty rectangle
// (never one of negative size).
inline Rect Intersection(const Rect& a, const Rect& b) {
  Rect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
         a.bottom < b.bottom ? a.bottom : b.bottom};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// The smallest rectangle holding both; an empty one adds nothing.
inline Rect Union(const Rect& a, const Rect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return Rect{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top, a.right > b.right ? a.right : b.right,
              a.bottom > b.bottom ? a.bottom : b.bottom};
}

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height, Color fill = kBlack);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  Color Pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  void SetPixel(int x, int y, Color c) {
    pixels_[static_cast<size_t>(y) * width_ + x] = ColorOnly(c);
    indices_.clear();
  }
  uint32_t* Row(int y) { indices_.clear(); return pixels_.data() + static_cast<size_t>(y) * width_; }
  const uint32_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const std::vector<uint32_t>& Pixels() const { return pixels_; }

  // Changes the size; what lies inside both sizes is kept, new area is black.
  void SetSize(int width, int height);
  // Fills the whole bitmap with one colour.
  void Fill(Color c);

  // The palette of an indexed picture (empty for a direct-colour bitmap).
  const std::vector<Color>& Palette() const { return palette_; }
  // The picture's indices, one byte per pixel, while the pixels are still
  // exactly the decoded picture; any drawing into the bitmap drops them.
  const std::vector<uint8_t>& Indices() const { return indices_; }
  int BitsPerPixel() const { return palette_.empty() ? 32 : 4; }

  // Builds the bitmap of an indexed picture. Every index must lie inside the
  // palette (the decoder checks that).
  static Bitmap FromIndexed(int width, int height, std::vector<uint8_t> indices, std::vector<Color> palette);
  // The same, building the pixels in `storage` (its contents do not matter):
  // a decoder can reserve the big buffer first, before its own work buffers,
  // which keeps the heap from growing and shrinking on every picture.
  static Bitmap FromIndexed(int width, int height, std::vector<uint8_t> indices, std::vector<Color> palette,
                            std::vector<uint32_t> storage);

  // Mirrors left to right in place (pixels and indices alike).
  void MirrorHorizontally();

  // Drawing through a canvas goes through this so that the indices are dropped.
  uint32_t* MutablePixels() { indices_.clear(); return pixels_.data(); }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;
  std::vector<Color> palette_;
  std::vector<uint8_t> indices_;
};

}  // namespace kv
