// Small GDI pieces the programs and the test tools share: the header of a
// 32-bit top-down DIB, and scopes that give back what they took.
#pragma once

#include <windows.h>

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

}  // namespace kv
