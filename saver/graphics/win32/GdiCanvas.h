// Canvas over a window's device context, drawn with GDI.
//
// The saver itself draws into in-memory pictures (MemoryCanvas) and copies
// them to its window once per frame; this canvas draws the same operations
// on a window with GDI, so that a test under Wine can hold the in-memory
// drawing against Windows' own. The canvas lives as long as the window while
// DCs come and go: Attach(dc) before drawing, Detach() before releasing the
// DC. Pen, brush, current position and the selected palette belong to the
// canvas and are put into each DC as it is attached. Drawing with no DC
// attached takes the window's DC just for that call.
//
// Bitmaps are drawn straight from their 32-bit pixels as a top-down DIB, so
// no GDI bitmap is needed per draw. The pens and brushes the canvas creates
// are selected only for the call that uses them and deleted when their colour
// changes or the canvas goes; palettes are kept per distinct colour table
// until the canvas goes (a palette token may be selected again later).
#pragma once

#include <windows.h>

#include <map>
#include <vector>

#include "saver/graphics/Canvas.h"

namespace kv {

class GdiCanvas : public Canvas {
 public:
  // Clip rectangle: the window's client area.
  explicit GdiCanvas(HWND window);
  ~GdiCanvas() override;
  GdiCanvas(const GdiCanvas&) = delete;
  GdiCanvas& operator=(const GdiCanvas&) = delete;

  // Draw on dc from now on (it must belong to the window); selects the
  // canvas's palette into it. Detach undoes what the canvas selected into
  // the DC; the caller then releases the DC.
  void Attach(HDC dc);
  void Detach();
  HDC AttachedDc() const { return dc_; }

  Rect ClipRect() const override;
  void CopyBitmapPart(int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy) override;
  void StretchBitmap(const Rect& dest, const Bitmap& src) override;
  void ScrollHorizontally(const Rect& r, int dx) override;
  void FillRect(const Rect& r) override;
  void Rectangle(const Rect& r) override;
  void SetPixel(int x, int y, Color c) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  Color PenColor() const override { return penColor_; }
  void SetPenColor(Color c) override;
  Color BrushColor() const override { return brushColor_; }
  void SetBrushColor(Color c) override;
  PaletteToken SelectBackgroundPalette(const Bitmap& picture) override;
  void RestoreBackgroundPalette(PaletteToken previous) override;

 private:
  class DcScope;
  HPEN Pen();
  HBRUSH Brush();
  HPALETTE PaletteFor(const Bitmap& picture, HDC dc);
  void ApplyPalette(HDC dc);

  HWND window_;
  HDC dc_ = nullptr;
  HPALETTE dcOriginalPalette_ = nullptr;  // what the attached DC had before ours
  Color penColor_ = kBlack;
  Color brushColor_ = Rgb(255, 255, 255);
  HPEN pen_ = nullptr;
  HBRUSH brush_ = nullptr;
  int penX_ = 0, penY_ = 0;
  HPALETTE selected_ = nullptr;  // ours, or nullptr for the DC's own palette
  std::map<std::vector<Color>, HPALETTE> palettes_;  // empty key: halftone
};

// GDI to our colours: 0x00RRGGBB to COLORREF 0x00BBGGRR; the 0x02 flag of a
// palette-relative colour becomes PALETTERGB.
COLORREF ToColorRef(Color c);

// GDI objects that our code created and has not deleted yet, over all
// canvases: the saver checks that a show leaves none behind.
int GdiObjectsAlive();

// Makes kv::IsPaletteDevice() ask the screen (RASTERCAPS & RC_PALETTE).
void InstallPaletteDeviceProbe();

}  // namespace kv
