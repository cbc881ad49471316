#include "common/win32/Gdi.h"

namespace kv {

BITMAPINFO TopDownDib32(int width, int rows) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -rows;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

ScreenCopy::ScreenCopy(const RECT& area) : width_(area.right - area.left), height_(area.bottom - area.top) {
  if (width_ <= 0 || height_ <= 0) return;
  const ScopedWindowDc screen(nullptr);
  if (!screen.get()) return;
  const ScopedMemoryDc memory(screen.get());
  if (!memory.get()) return;
  const BITMAPINFO info = TopDownDib32(width_, height_);
  void* bits = nullptr;
  dib_.reset(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!dib_ || !bits) return;
  const SelectedObject selected(memory.get(), dib_.get());
  if (!BitBlt(memory.get(), 0, 0, width_, height_, screen.get(), area.left, area.top, SRCCOPY)) return;
  GdiFlush();
  pixels_ = static_cast<const uint32_t*>(bits);
}

}  // namespace kv
