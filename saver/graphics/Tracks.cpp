#include "saver/graphics/Tracks.h"

#include <cmath>
#include <stdexcept>

namespace kv {
namespace {
constexpr int kStripWidth = 255;
}

TTracks::TTracks(Canvas& canvas, bool layMethod, int32_t level, bool direction, uint16_t row)
    : TActionObject(canvas, layMethod ? 1 : 0), direction_(direction), row_(row), level_(level) {
  area = canvas.ClipRect();
  if (area.right > 65535) throw std::range_error("window too wide for the track positions");
  if (layMethod) {
    counter = direction ? area.left : area.right;
    BuildStrip(direction);
  } else {
    counter = area.right;
    positions_.resize(static_cast<size_t>(area.right) + 1);
    for (size_t i = 0; i < positions_.size(); ++i) positions_[i] = static_cast<uint16_t>(i);
  }
}

uint32_t TTracks::RandomDrawsToLay(bool layMethod, const Rect& area) {
  // StepFading draws for every pool size from area.right down to 1.
  return layMethod || area.right <= 0 ? 0 : static_cast<uint32_t>(area.right);
}

Color TTracks::LevelColor() const {
  const auto v = static_cast<uint8_t>(level_);
  return PaletteRgb(v, v, v);
}

// A strip 255 x 1 whose trailing end carries the colour the moving strip
// leaves behind. On a palette screen a gradient would map to a few palette
// greys anyway, so there it is two flat halves.
void TTracks::BuildStrip(bool brightFirst) {
  auto strip = std::make_unique<Bitmap>(kStripWidth, 1);
  const auto grey = [](int v) { return Rgb(static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)); };
  for (int x = 0; x < kStripWidth; ++x) {
    int value;
    if (paletteDevice) {
      const bool brightHalf = brightFirst ? x <= 127 : x >= 128;
      value = brightHalf ? level_ : 0;
    } else {
      // 255 steps from exactly the level at one end to exactly black at the
      // other, so that whichever end trails leaves the full level (laying)
      // or true black (removal) behind, in both directions.
      const int k = brightFirst ? kStripWidth - 1 - x : x;
      value = static_cast<int>(std::nearbyint(k * static_cast<double>(level_) / (kStripWidth - 1)));
    }
    strip->SetPixel(x, 0, grey(value));
  }
  picture = std::move(strip);
}

void TTracks::Step(RandomGenerator& random) {
  lineComplete_ = false;
  if (mode != 0)
    StepLaying();
  else
    StepFading(random);
}

void TTracks::StepLaying() {
  const bool phaseEnds = direction_ ? counter == area.right + kStripWidth : counter == area.left - kStripWidth;
  canvas.CopyBitmap(direction_ ? counter - kStripWidth : counter, row_, *picture);
  if (phaseEnds) {
    SetFinished();
    counter = direction_ ? area.left : area.right;
    picture.reset();
    if (!phase) {
      BuildStrip(!direction_);  // the removal strip leaves black behind
      lineComplete_ = true;
    } else {
      BuildStrip(direction_);
    }
    phase = !phase;
  }
  counter += direction_ ? 1 : -1;
}

// Draws distinct random positions: the undrawn ones are kept in front of
// index counter and each drawn one is swapped behind the pool.
void TTracks::StepFading(RandomGenerator& random) {
  const Color colour = phase ? PaletteRgb(0, 0, 0) : LevelColor();
  for (int n = 0; n < 5; ++n) {
    const int32_t i = counter > 0 ? static_cast<int32_t>(random.Random(static_cast<uint32_t>(counter))) : 0;
    canvas.SetPixel(positions_[i], row_, colour);
    if (i < counter) std::swap(positions_[i], positions_[counter]);
    --counter;
    if (counter < 0) {
      SetFinished();
      counter = area.right;
      if (!phase) lineComplete_ = true;
      phase = !phase;
      return;
    }
  }
}

void TTracks::Paint() {
  const Color previousPen = canvas.PenColor();
  canvas.SetPenColor(LevelColor());
  if (lineComplete_) {
    canvas.MoveTo(area.left, row_);
    canvas.LineTo(area.right, row_);
  } else if (mode != 0) {
    // From the edge the strip started at to where it is now (first phase),
    // or from where it is now to the far edge (second phase).
    const int32_t start = direction_ ? area.left : area.right;
    const int32_t end = direction_ ? area.right : area.left;
    if (!phase) {
      canvas.MoveTo(start, row_);
      canvas.LineTo(counter, row_);
    } else {
      canvas.MoveTo(counter, row_);
      canvas.LineTo(end, row_);
    }
  } else {
    const Color colour = LevelColor();
    const int32_t last = static_cast<int32_t>(positions_.size()) - 1;
    const int32_t from = phase ? 0 : counter + 1;
    const int32_t to = phase ? counter : last;
    for (int32_t i = std::max(from, 0); i <= to && i <= last; ++i) canvas.SetPixel(positions_[i], row_, colour);
  }
  canvas.SetPenColor(previousPen);
}

void TTracks::Release() {
  positions_.clear();
  positions_.shrink_to_fit();
  TActionObject::Release();
}

}  // namespace kv
