// A logo between two trains: it grows out of its own centre to full size at
// a random place of the window, and later shrinks back into its centre until
// nothing is left. Only the size changes, never the colours.
#pragma once

#include <cstdint>
#include <memory>

#include "saver/base/Random.h"
#include "saver/graphics/ActionObject.h"

namespace kv {

class TFadeLogo : public TActionObject {
 public:
  // Loads picture `pictureNumber` (ResourceNotFound when there is none) and
  // places the logo at random (two draws of `random`) wholly inside the
  // window; a logo at least as wide (high) as the window goes to x (y) 0.
  TFadeLogo(Canvas& canvas, RandomGenerator& random, uint8_t pictureNumber);
  // The same with a ready logo picture (for tests and tools).
  TFadeLogo(Canvas& canvas, RandomGenerator& random, std::unique_ptr<Bitmap> logo);

  // Draws the logo at the current size and moves on by one size step. Marks
  // the end of the growing and of the shrinking phase.
  void Step();
  // Draws the current size again without changing it.
  void Paint();
  void Release() override;

  // The logo's rectangle at size step c, relative to the logo's top-left:
  // half width 2c, half height 2c * H / W, edges rounded halves to even.
  static Rect SizeRect(int width, int height, int32_t c);

  // State, for tests.
  int32_t SizeStep() const { return counter; }
  bool Shrinking() const { return phase; }
  int32_t X() const { return area.left; }
  int32_t Y() const { return area.top; }
  const Bitmap& Picture() const { return *picture; }

 private:
  void Place(RandomGenerator& random);

  bool paintOnly_ = false;
  PaletteToken savedPalette_ = 0;
};

}  // namespace kv
