// The preview's one show: a small train picture drives through a black
// picture from one side to the other, one show pixel per step, again and
// again, each time a random one of the preview pictures (51, 53, 55 to the
// left; 52, 54, 56 to the right) in a random direction and row.
//
// The picture has the preview area's size, but never more than
// kPreviewMaxWidth x kPreviewMaxHeight show pixels: a larger area shows it
// enlarged, each show pixel a factor x factor block. So the preview of any
// host, even a 32767 x 32767 one, costs a few megabytes and a step stays
// cheap.
//
// Portable: the front end wakes it by the clock (a StepPacer), copies the
// changed part to its window, enlarged, and ends it when its window goes.
#pragma once

#include <cstdint>

#include "saver/base/Bitmap.h"
#include "saver/base/Random.h"
#include "saver/graphics/MemoryCanvas.h"

namespace kv {

constexpr int kPreviewMaxWidth = 1024;
constexpr int kPreviewMaxHeight = 768;

// The show picture for an area of width x height screen pixels: each show
// pixel is factor x factor screen pixels; factor x (width, height) covers
// the area and the picture is at most kPreviewMaxWidth x kPreviewMaxHeight.
struct PreviewScale {
  int factor = 1;
  int width = 0;
  int height = 0;
};
PreviewScale ChoosePreviewScale(int areaWidth, int areaHeight);

class PreviewShow {
 public:
  // The time from one step to the next.
  static constexpr uint32_t kStepMs = 8;

  // For an area of areaWidth x areaHeight screen pixels (each at least 1);
  // the first train is chosen and waits outside the picture. Its choices
  // draw from a generator of its own, seeded with `seed`.
  PreviewShow(int areaWidth, int areaHeight, uint32_t seed);
  PreviewShow(const PreviewShow&) = delete;
  PreviewShow& operator=(const PreviewShow&) = delete;

  // One pixel further; a train that has left the picture makes way for the
  // next. Returns the time to the next step in ms (a StepPacer's step).
  uint32_t Step();

  const Bitmap& Picture() const { return picture_; }
  int Factor() const { return scale_.factor; }
  // Picture pixels changed since the last call (empty when none).
  Rect TakeChanged() { return canvas_.TakeChangedRect(); }
  // Where the train stands now, in picture pixels (partly or wholly outside
  // the picture while it comes in or has left).
  Rect Train() const;

 private:
  void ChooseTrain();

  RandomGenerator random_;
  PreviewScale scale_;
  Bitmap picture_;
  MemoryCanvas canvas_;
  Bitmap train_;
  bool right_ = false;
  int x_ = 0;
  int y_ = 0;
};

}  // namespace kv
