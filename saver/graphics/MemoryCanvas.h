// Canvas over a Bitmap in memory. Used by native tests, by the headless
// player and, on every platform, to compose pictures (the train picture, the
// logo's shrinking frame).
#pragma once

#include <string>
#include <vector>

#include "saver/graphics/Canvas.h"

namespace kv {

class MemoryCanvas : public Canvas {
 public:
  // Draws into target, which must outlive the canvas.
  explicit MemoryCanvas(Bitmap& target);

  Bitmap& Target() { return target_; }

  Rect ClipRect() const override;
  void CopyBitmapPart(int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy) override;
  void StretchBitmap(const Rect& dest, const Bitmap& src) override;
  Rect ScrollHorizontally(const Rect& r, int dx) override;
  void MoveHorizontally(const Rect& r, int dx) override;
  void FillRect(const Rect& r) override;
  void Rectangle(const Rect& r) override;
  void SetPixel(int x, int y, Color c) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  Color PenColor() const override { return pen_; }
  void SetPenColor(Color c) override { pen_ = c; }
  Color BrushColor() const override { return brush_; }
  void SetBrushColor(Color c) override { brush_ = c; }
  PaletteToken SelectBackgroundPalette(const Bitmap& picture) override;
  void RestoreBackgroundPalette(PaletteToken previous) override;

  // The smallest rectangle holding every pixel drawn since the last call
  // (empty when nothing was), and starts collecting afresh. Whoever shows the
  // canvas on a screen copies just this part once per frame.
  Rect TakeChangedRect();

  // What the palette calls did, for tests: "select <token>" / "restore <token>".
  const std::vector<std::string>& PaletteLog() const { return paletteLog_; }

 private:
  void Put(int x, int y, Color c);
  void MarkChanged(const Rect& r);

  Bitmap& target_;
  Color pen_ = kBlack;
  Color brush_ = Rgb(255, 255, 255);
  int penX_ = 0, penY_ = 0;
  Rect changed_;  // empty: nothing drawn since the last TakeChangedRect
  PaletteToken selected_ = 0;
  std::vector<std::string> paletteLog_;
};

}  // namespace kv
