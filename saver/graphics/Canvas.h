// The drawing surface of the scene actions.
//
// The show draws one small increment per step: opaque block copies, a
// one-pixel scroll of the train's band, single pixels and lines for the
// tracks, a stretched copy for the logo. Canvas holds exactly those
// operations. Every front end lets the show draw through MemoryCanvas into
// an in-memory picture per show (kv::Stage) and copies what changed to the
// screen once per display frame (kv::FrameDriver); the headless player, the
// tests and picture composition use MemoryCanvas directly. GdiCanvas draws
// the same operations with GDI on a window, which checks the in-memory
// drawing against Windows' own under Wine.
#pragma once

#include <cstdint>

#include "saver/base/Bitmap.h"

namespace kv {

// Stands for the palette that was selected in a canvas before; 0 is none.
using PaletteToken = uintptr_t;

class Canvas {
 public:
  virtual ~Canvas() = default;

  // The clipping rectangle: for a window its client area (0, 0)-(W, H).
  virtual Rect ClipRect() const = 0;

  // Opaque copy of a w x h block of src, from (sx, sy), to (dx, dy).
  // Source pixels outside src count as black.
  virtual void CopyBitmapPart(int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy) = 0;
  // Opaque copy of the whole of src with its top-left corner at (dx, dy).
  void CopyBitmap(int dx, int dy, const Bitmap& src) { CopyBitmapPart(dx, dy, src.Width(), src.Height(), src, 0, 0); }
  // The whole of src, stretched or shrunk into dest.
  virtual void StretchBitmap(const Rect& dest, const Bitmap& src) = 0;

  // Moves what is inside r by dx pixels horizontally, clipped to r. The
  // column the move uncovers keeps what it had: the scroll does not paint it.
  virtual void ScrollHorizontally(const Rect& r, int dx) = 0;

  // r filled with the brush colour.
  virtual void FillRect(const Rect& r) = 0;
  // r outlined one pixel wide with the pen and filled inside with the brush.
  virtual void Rectangle(const Rect& r) = 0;
  virtual void SetPixel(int x, int y, Color c) = 0;
  virtual void MoveTo(int x, int y) = 0;
  // A line with the pen from the current position to (x, y), leaving out the
  // end point, which becomes the current position.
  virtual void LineTo(int x, int y) = 0;

  virtual Color PenColor() const = 0;
  virtual void SetPenColor(Color c) = 0;
  virtual Color BrushColor() const = 0;
  virtual void SetBrushColor(Color c) = 0;

  // Palette screens: selects the picture's palette (for a picture without
  // one, a halftone palette) as a background palette and realises it.
  // Returns the palette that was selected before.
  virtual PaletteToken SelectBackgroundPalette(const Bitmap& picture) = 0;
  // Selects a remembered palette again, as a background palette, and realises it.
  virtual void RestoreBackgroundPalette(PaletteToken previous) = 0;
};

// Whether the screen is a palette device (256 colours or fewer through a
// hardware palette). The Windows program installs the real test; natively it
// is false unless a test sets it.
bool IsPaletteDevice();
void SetPaletteDeviceProbe(bool (*probe)());

}  // namespace kv
