// A surface's buffer in shared memory (wl_shm, XRGB8888: the show's
// 0x00RRGGBB pixels as they are). A surface has two that take turns: the
// compositor reads one until it releases it, while the other is drawn; each
// keeps the boxes that changed on the screen since it was last drawn.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <vector>

#include "saver/base/Bitmap.h"

namespace kv {

class ShmBuffer {
 public:
  // Raises std::runtime_error when the memory cannot be had.
  ShmBuffer(wl_shm* shm, int width, int height);
  ~ShmBuffer();
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  uint32_t* Pixels() { return pixels_; }
  wl_buffer* Buffer() { return buffer_; }
  // The compositor reads it until it releases it.
  bool Busy() const { return busy_; }
  void Attached() { busy_ = true; }
  // What changed on the screen since this buffer was last drawn.
  std::vector<Rect>& Missing() { return missing_; }

 private:
  size_t Bytes() const { return static_cast<size_t>(width_) * height_ * 4; }

  int width_, height_;
  uint32_t* pixels_ = nullptr;
  wl_buffer* buffer_ = nullptr;
  bool busy_ = false;
  std::vector<Rect> missing_;
};

}  // namespace kv
