#include "saver/run/PreviewShow.h"

#include <algorithm>
#include <exception>

#include "saver/graphics/Pictures.h"

namespace kv {

PreviewScale ChoosePreviewScale(int areaWidth, int areaHeight) {
  PreviewScale scale;
  const int w = std::max(areaWidth, 1), h = std::max(areaHeight, 1);
  const int byWidth = (w + kPreviewMaxWidth - 1) / kPreviewMaxWidth;
  const int byHeight = (h + kPreviewMaxHeight - 1) / kPreviewMaxHeight;
  scale.factor = std::max(byWidth, byHeight);
  scale.width = (w + scale.factor - 1) / scale.factor;
  scale.height = (h + scale.factor - 1) / scale.factor;
  return scale;
}

ScreenLayout PreviewLayout(int areaWidth, int areaHeight) {
  const PreviewScale scale = ChoosePreviewScale(areaWidth, areaHeight);
  ShowPlacement show;
  show.factor = scale.factor;
  show.width = scale.width;
  show.height = scale.height;
  show.destination = Rect{0, 0, scale.width * scale.factor, scale.height * scale.factor};
  show.monitors = {Rect{0, 0, scale.width, scale.height}};
  ScreenLayout layout;
  layout.virtualScreen = Rect{0, 0, std::max(areaWidth, 1), std::max(areaHeight, 1)};
  layout.shows.push_back(show);
  return layout;
}

PreviewShow::PreviewShow(Canvas& canvas, const ShowChance& chance)
    : canvas_(canvas), chance_(chance), area_(canvas.ClipRect()) {
  canvas_.SetBrushColor(kBlack);
  ChooseTrain();
}

Rect PreviewShow::TrainPlace() const { return Rect{x_, y_, x_ + train_.Width(), y_ + train_.Height()}; }

void PreviewShow::ChooseTrain() {
  RandomGenerator& random = chance_.random;
  right_ = random.RandomReal() < 0.5;
  const int number = 51 + 2 * static_cast<int>(random.Random(3)) + (right_ ? 1 : 0);
  LoadPicture(train_, number);
  // Outside the picture on the side it comes in from: it enters after about
  // 50 steps.
  x_ = right_ ? area_.left - (train_.Width() + 50) : area_.right + 51;
  const int rows = area_.Height() + 1 - train_.Height();
  y_ = area_.top + (rows > 0 ? static_cast<int>(random.Random(static_cast<uint32_t>(rows))) : 0);
}

uint32_t PreviewShow::Tick() {
  if (stopped_) return 0;
  try {
    const bool leftThePicture = right_ ? x_ >= area_.right + 1 : x_ <= area_.left - train_.Width();
    // Only the column the train leaves behind turns black; the rest of the
    // old place is drawn over by the train one pixel further on.
    const Rect old = TrainPlace();
    if (leftThePicture) {
      canvas_.FillRect(old);
      ChooseTrain();
    } else {
      const int trailing = right_ ? old.left : old.right - 1;
      canvas_.FillRect(Rect{trailing, old.top, trailing + 1, old.bottom});
      x_ += right_ ? 1 : -1;
    }
    canvas_.CopyBitmap(x_, y_, train_);
  } catch (const std::exception& e) {
    // A picture that cannot be loaded ends the preview quietly.
    failureText_ = e.what();
    stopped_ = true;
  }
  return stopped_ ? 0 : kStepMs;
}

}  // namespace kv
