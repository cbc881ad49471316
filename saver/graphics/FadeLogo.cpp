#include "saver/graphics/FadeLogo.h"

#include <cmath>
#include <stdexcept>

#include "saver/graphics/MemoryCanvas.h"
#include "saver/graphics/Pictures.h"

namespace kv {
namespace {
int32_t Nearest(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// A whole number from 0 to span - 1; 0 when the range is empty (the logo
// does not fit, so it starts at the window's edge).
int32_t RandomPlace(RandomGenerator& random, int32_t span) {
  return span > 0 ? static_cast<int32_t>(random.Random(static_cast<uint32_t>(span))) : 0;
}

Rect Moved(Rect r, int32_t dx, int32_t dy) { return Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
}  // namespace

TFadeLogo::TFadeLogo(Canvas& canvas, RandomGenerator& random, uint8_t pictureNumber) : TActionObject(canvas, 1) {
  auto logo = std::make_unique<Bitmap>();
  LoadPicture(*logo, pictureNumber);
  picture = std::move(logo);
  Place(random);
}

TFadeLogo::TFadeLogo(Canvas& canvas, RandomGenerator& random, std::unique_ptr<Bitmap> logo)
    : TActionObject(canvas, 1) {
  if (!logo || logo->Empty()) throw std::invalid_argument("a logo needs a picture");
  picture = std::move(logo);
  Place(random);
}

void TFadeLogo::Place(RandomGenerator& random) {
  if (paletteDevice) savedPalette_ = canvas.SelectBackgroundPalette(*picture);
  paintOnly_ = false;
  const Rect clip = canvas.ClipRect();
  area.top = RandomPlace(random, clip.bottom - picture->Height());
  area.left = RandomPlace(random, clip.right - picture->Width());
}

Rect TFadeLogo::SizeRect(int width, int height, int32_t c) {
  const double halfWidth = 2.0 * c;
  const double halfHeight = 2.0 * c * height / width;
  return Rect{Nearest(width / 2.0 - halfWidth), Nearest(height / 2.0 - halfHeight),
              Nearest(width / 2.0 + halfWidth), Nearest(height / 2.0 + halfHeight)};
}

void TFadeLogo::Step() {
  if (paletteDevice) canvas.SelectBackgroundPalette(*picture);
  const int w = picture->Width(), h = picture->Height();
  if (!phase) {
    // Each growing step covers the previous, smaller one.
    canvas.StretchBitmap(Moved(SizeRect(w, h, counter), area.left, area.top), *picture);
    if (!paintOnly_) ++counter;
    if (counter > w / 4.0) {
      SetFinished();
      phase = true;
      counter = Nearest(w / 4.0);
    }
  } else {
    // Shrinking goes through a black frame of the logo's size so that what
    // the larger logo of the previous step left around it is cleared.
    Bitmap frame(w, h);
    MemoryCanvas frameCanvas(frame);
    frameCanvas.StretchBitmap(SizeRect(w, h, counter), *picture);
    canvas.CopyBitmap(area.left, area.top, frame);
    if (counter == 0) {
      SetFinished();
      phase = false;
    }
    if (!paintOnly_) --counter;
  }
}

void TFadeLogo::Paint() {
  paintOnly_ = true;
  try {
    Step();
  } catch (...) {
    paintOnly_ = false;
    throw;
  }
  paintOnly_ = false;
}

void TFadeLogo::Release() {
  if (paletteDevice) canvas.RestoreBackgroundPalette(savedPalette_);
  TActionObject::Release();
}

}  // namespace kv
