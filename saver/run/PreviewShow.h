// The preview's one show: a small train picture drives through a black
// picture from one side to the other, one show pixel per step, again and
// again, each time a random one of the preview pictures (51, 53, 55 to the
// left; 52, 54, 56 to the right) in a random direction and row.
//
// The picture has the preview area's size, but never more than
// kPreviewMaxWidth x kPreviewMaxHeight show pixels: a larger area shows it
// enlarged, each show pixel a factor x factor block (PreviewLayout). So the
// preview of any host, even a 32767 x 32767 one, costs a few megabytes and a
// step stays cheap.
//
// Portable: it runs on the stage of a preview session (ShowKind::Preview),
// which paces it by the clock and presents what changed; the front end ends
// it when its window goes.
#pragma once

#include <cstdint>
#include <string>

#include "saver/base/Bitmap.h"
#include "saver/graphics/Canvas.h"
#include "saver/run/ScreenLayout.h"
#include "saver/run/StageShow.h"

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

// The layout of a preview area (its client area, from 0, 0): one show of
// the preview's scale whose enlarged picture covers the area.
ScreenLayout PreviewLayout(int areaWidth, int areaHeight);

class PreviewShow : public StageShow {
 public:
  // The time from one step to the next.
  static constexpr uint32_t kStepMs = 8;

  // Draws on `canvas` (its whole clipping rectangle is the picture), its
  // choices from `chance`; the first train is chosen and waits outside the
  // picture.
  PreviewShow(Canvas& canvas, const ShowChance& chance);
  PreviewShow(const PreviewShow&) = delete;
  PreviewShow& operator=(const PreviewShow&) = delete;

  uint32_t Start() override { return Stopped() ? 0 : kStepMs; }
  // One pixel further; a train that has left the picture makes way for the
  // next.
  uint32_t Tick() override;
  void Stop() override { stopped_ = true; }
  ShowMode Mode() const override { return Stopped() ? ShowMode::Stopped : ShowMode::TrainRun; }
  uint32_t Interval() const override { return kStepMs; }
  const std::string& FailureText() const override { return failureText_; }
  ShowChance ChanceToHandOn() const override { return chance_; }

  // Where the train stands now, in picture pixels (partly or wholly outside
  // the picture while it comes in or has left).
  Rect TrainPlace() const;

 private:
  bool Stopped() const { return stopped_; }
  void ChooseTrain();

  Canvas& canvas_;
  ShowChance chance_;
  Rect area_;  // the picture
  Bitmap train_;
  bool right_ = false;
  int x_ = 0;
  int y_ = 0;
  bool stopped_ = false;
  std::string failureText_;
};

}  // namespace kv
