#include "saver/base/Bitmap.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace kv {

Bitmap::Bitmap(int width, int height, Color fill) {
  if (width < 0 || height < 0) throw std::range_error("negative bitmap size");
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(width) * height, ColorOnly(fill));
}

void Bitmap::SetSize(int width, int height) {
  if (width < 0 || height < 0) throw std::range_error("negative bitmap size");
  if (width == width_ && height == height_) return;
  std::vector<uint32_t> resized(static_cast<size_t>(width) * height, kBlack);
  const int w = std::min(width, width_), h = std::min(height, height_);
  for (int y = 0; y < h; ++y)
    std::copy_n(pixels_.begin() + static_cast<ptrdiff_t>(y) * width_, w,
                resized.begin() + static_cast<ptrdiff_t>(y) * width);
  pixels_.swap(resized);
  width_ = width;
  height_ = height;
  indices_.clear();
}

void Bitmap::Fill(Color c) {
  std::fill(pixels_.begin(), pixels_.end(), ColorOnly(c));
  indices_.clear();
}

Bitmap Bitmap::FromIndexed(int width, int height, std::vector<uint8_t> indices, std::vector<Color> palette) {
  return FromIndexed(width, height, std::move(indices), std::move(palette), {});
}

Bitmap Bitmap::FromIndexed(int width, int height, std::vector<uint8_t> indices, std::vector<Color> palette,
                           std::vector<uint32_t> storage) {
  if (width < 0 || height < 0) throw std::range_error("negative bitmap size");
  if (indices.size() != static_cast<size_t>(width) * height) throw std::invalid_argument("index count does not match size");
  if (!indices.empty() && *std::max_element(indices.begin(), indices.end()) >= palette.size())
    throw std::out_of_range("palette index beyond palette");
  Bitmap b;
  b.width_ = width;
  b.height_ = height;
  b.pixels_ = std::move(storage);
  b.pixels_.resize(indices.size());
  // Indices are bytes: a full table makes the colour look-up branch-free.
  Color colours[256] = {};
  for (size_t i = 0; i < palette.size() && i < 256; ++i) colours[i] = ColorOnly(palette[i]);
  for (size_t i = 0; i < indices.size(); ++i) b.pixels_[i] = colours[indices[i]];
  b.palette_ = std::move(palette);
  b.indices_ = std::move(indices);
  return b;
}

void Bitmap::MirrorHorizontally() {
  for (int y = 0; y < height_; ++y) {
    auto row = pixels_.begin() + static_cast<ptrdiff_t>(y) * width_;
    std::reverse(row, row + width_);
    if (!indices_.empty()) {
      auto irow = indices_.begin() + static_cast<ptrdiff_t>(y) * width_;
      std::reverse(irow, irow + width_);
    }
  }
}

}  // namespace kv
