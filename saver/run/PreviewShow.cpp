#include "saver/run/PreviewShow.h"

#include <algorithm>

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

PreviewShow::PreviewShow(int areaWidth, int areaHeight, uint32_t seed)
    : random_(seed),
      scale_(ChoosePreviewScale(areaWidth, areaHeight)),
      picture_(scale_.width, scale_.height, kBlack),
      canvas_(picture_) {
  canvas_.SetBrushColor(kBlack);
  ChooseTrain();
  canvas_.TakeChangedRect();
}

Rect PreviewShow::Train() const { return Rect{x_, y_, x_ + train_.Width(), y_ + train_.Height()}; }

void PreviewShow::ChooseTrain() {
  right_ = random_.RandomReal() < 0.5;
  const int number = 51 + 2 * static_cast<int>(random_.Random(3)) + (right_ ? 1 : 0);
  LoadPicture(train_, number);
  // Outside the picture on the side it comes in from: it enters after about
  // 50 steps.
  x_ = right_ ? -(train_.Width() + 50) : picture_.Width() + 51;
  const int rows = picture_.Height() + 1 - train_.Height();
  y_ = rows > 0 ? static_cast<int>(random_.Random(static_cast<uint32_t>(rows))) : 0;
}

uint32_t PreviewShow::Step() {
  const bool leftThePicture = right_ ? x_ >= picture_.Width() + 1 : x_ <= -train_.Width();
  // Only the column the train leaves behind turns black; the rest of the
  // old place is drawn over by the train one pixel further on.
  const Rect old = Train();
  if (leftThePicture) {
    canvas_.FillRect(old);
    ChooseTrain();
  } else {
    const int trailing = right_ ? old.left : old.right - 1;
    canvas_.FillRect(Rect{trailing, old.top, trailing + 1, old.bottom});
    x_ += right_ ? 1 : -1;
  }
  canvas_.CopyBitmap(x_, y_, train_);
  return kStepMs;
}

}  // namespace kv
