// Small GDI pieces the programs and the test tools share: the header of a
// 32-bit top-down DIB, scopes that give back what they took, and a copy of
// part of the screen.
#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>

namespace kv {

// A top-down 32-bit BI_RGB DIB header for `rows` rows of `width` pixels
// (0x00RRGGBB in memory, row 0 first, like kv::Bitmap).
BITMAPINFO TopDownDib32(int width, int rows);

// GetDC of a window (nullptr: the screen) for the scope.
class ScopedWindowDc {
 public:
  explicit ScopedWindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~ScopedWindowDc() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  ScopedWindowDc(const ScopedWindowDc&) = delete;
  ScopedWindowDc& operator=(const ScopedWindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// BeginPaint and EndPaint of a window's WM_PAINT.
class ScopedPaint {
 public:
  explicit ScopedPaint(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
  ~ScopedPaint() { EndPaint(window_, &paint_); }
  ScopedPaint(const ScopedPaint&) = delete;
  ScopedPaint& operator=(const ScopedPaint&) = delete;
  HDC get() const { return dc_; }
  const RECT& Area() const { return paint_.rcPaint; }

 private:
  HWND window_;
  PAINTSTRUCT paint_ = {};
  HDC dc_;
};

// A memory device context compatible with `dc` (nullptr: the screen),
// deleted at the end of the scope.
class ScopedMemoryDc {
 public:
  explicit ScopedMemoryDc(HDC dc) : dc_(CreateCompatibleDC(dc)) {}
  ~ScopedMemoryDc() {
    if (dc_) DeleteDC(dc_);
  }
  ScopedMemoryDc(const ScopedMemoryDc&) = delete;
  ScopedMemoryDc& operator=(const ScopedMemoryDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// A GDI object this program made (font, brush, bitmap, palette), deleted
// when the scope ends or another takes its place.
template <typename Handle>
class ScopedGdiObject {
 public:
  explicit ScopedGdiObject(Handle object = nullptr) : object_(object) {}
  ~ScopedGdiObject() { reset(); }
  ScopedGdiObject(ScopedGdiObject&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ScopedGdiObject& operator=(ScopedGdiObject&& other) noexcept {
    if (this != &other) reset(std::exchange(other.object_, nullptr));
    return *this;
  }
  ScopedGdiObject(const ScopedGdiObject&) = delete;
  ScopedGdiObject& operator=(const ScopedGdiObject&) = delete;

  Handle get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset(Handle object = nullptr) {
    if (object_) DeleteObject(object_);
    object_ = object;
  }

 private:
  Handle object_;
};
using ScopedFont = ScopedGdiObject<HFONT>;
using ScopedBrush = ScopedGdiObject<HBRUSH>;
using ScopedBitmap = ScopedGdiObject<HBITMAP>;
using ScopedPalette = ScopedGdiObject<HPALETTE>;

// An object selected into a device context for the scope; the one it
// replaced goes back in at the end.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  ~SelectedObject() {
    if (old_) SelectObject(dc_, old_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// A palette selected as a background palette and realised for the scope
// (nullptr: nothing happens); the one it replaced goes back in at the end.
class SelectedPalette {
 public:
  SelectedPalette(HDC dc, HPALETTE palette) : dc_(dc), old_(palette ? SelectPalette(dc, palette, TRUE) : nullptr) {
    if (old_) RealizePalette(dc);
  }
  ~SelectedPalette() {
    if (old_) SelectPalette(dc_, old_, TRUE);
  }
  SelectedPalette(const SelectedPalette&) = delete;
  SelectedPalette& operator=(const SelectedPalette&) = delete;

 private:
  HDC dc_;
  HPALETTE old_;
};

// What the screen shows in `area` (screen coordinates), copied into a DIB
// section of 0x00RRGGBB pixels held for the object's life; no pixels when
// the area is empty or the copy failed.
class ScreenCopy {
 public:
  explicit ScreenCopy(const RECT& area);
  ScreenCopy(const ScreenCopy&) = delete;
  ScreenCopy& operator=(const ScreenCopy&) = delete;

  // Row by row, Width() pixels a row; nullptr when nothing was copied. The
  // top byte of each pixel is whatever the device left there.
  const uint32_t* Pixels() const { return pixels_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  int width_;
  int height_;
  ScopedBitmap dib_;
  const uint32_t* pixels_ = nullptr;
};

}  // namespace kv
