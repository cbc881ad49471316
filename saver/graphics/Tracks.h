// The track line a train runs on (and, for the first category, the overhead
// wire above it): a horizontal line one pixel high across the window that is
// laid from one edge to the other by a moving gradient strip, or faded in
// pixel by pixel in random order; after the train it is removed the same way.
#pragma once

#include <cstdint>
#include <vector>

#include "saver/base/Random.h"
#include "saver/graphics/ActionObject.h"

namespace kv {

class TTracks : public TActionObject {
 public:
  // layMethod: true lays the line with the strip, false fades it in.
  // level: grey level of the line (0..255). direction: true from left to
  // right. The window must be at most 65536 pixels wide (range_error).
  TTracks(Canvas& canvas, bool layMethod, int32_t level, bool direction, uint16_t row);

  // How many random numbers laying the line draws (first phase) on a window
  // with that clipping rectangle: one per pixel when fading, none when laid.
  // Removing it draws as many again.
  static uint32_t RandomDrawsToLay(bool layMethod, const Rect& area);

  // One tick: moves the strip by one pixel or draws up to five pixels, their
  // places drawn from `random` when fading. Marks the end of the laying
  // phase and of the removal phase.
  void Step(RandomGenerator& random);
  // Redraws the part of the line that exists now.
  void Paint();
  void Release() override;

  // State, for tests.
  bool LayMethod() const { return mode != 0; }
  bool Removing() const { return phase; }
  bool LineComplete() const { return lineComplete_; }
  int32_t Counter() const { return counter; }
  uint16_t Row() const { return row_; }
  int32_t Level() const { return level_; }
  const Bitmap* Strip() const { return picture.get(); }

 private:
  void BuildStrip(bool brightFirst);
  void StepLaying();
  void StepFading(RandomGenerator& random);
  Color LevelColor() const;

  bool direction_;
  uint16_t row_;
  int32_t level_;
  bool lineComplete_ = false;
  std::vector<uint16_t> positions_;
};

}  // namespace kv
