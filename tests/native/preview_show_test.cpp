#include "saver/run/PreviewShow.h"

#include <gtest/gtest.h>

#include "saver/graphics/MemoryCanvas.h"

namespace kv {
namespace {

TEST(PreviewShow, ScaleCoversTheAreaWithinTheCap) {
  struct Case {
    int w, h, factor, width, height;
  };
  const Case cases[] = {
      {152, 112, 1, 152, 112},   {1024, 768, 1, 1024, 768}, {1025, 768, 2, 513, 384},
      {1024, 769, 2, 512, 385},  {3840, 2160, 4, 960, 540},
      {32767, 32767, 43, 763, 763}, {100000, 10, 98, 1021, 1}, {0, 0, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
    const PreviewScale s = ChoosePreviewScale(c.w, c.h);
    EXPECT_EQ(s.factor, c.factor);
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.height, c.height);
    EXPECT_LE(s.width, kPreviewMaxWidth);
    EXPECT_LE(s.height, kPreviewMaxHeight);
    EXPECT_GE(s.width * s.factor, c.w);
    EXPECT_GE(s.height * s.factor, c.h);
  }
}

// Every step changes only pixels inside what TakeChanged reports, the
// picture shows nothing but the train where it stands, and trains come one
// after another from outside the picture.
TEST(PreviewShow, TrainsCrossWithoutTrailsAndChangesAreReported) {
  Bitmap picture(260, 80);
  MemoryCanvas canvas(picture);
  PreviewShow show(canvas, ShowChance(7));
  EXPECT_EQ(show.Start(), PreviewShow::kStepMs);
  canvas.TakeChangedRect();
  Bitmap before = picture;
  int entered = 0;
  bool inside = false;
  for (int step = 0; step < 3000; ++step) {
    ASSERT_EQ(show.Tick(), PreviewShow::kStepMs);
    const Rect changed = canvas.TakeChangedRect();
    const Bitmap& now = picture;
    const Rect train = show.TrainPlace();
    for (int y = 0; y < now.Height(); ++y) {
      for (int x = 0; x < now.Width(); ++x) {
        const bool inChanged = x >= changed.left && x < changed.right && y >= changed.top && y < changed.bottom;
        if (!inChanged) {
          ASSERT_EQ(now.Pixel(x, y), before.Pixel(x, y)) << "step " << step << " at " << x << "," << y;
        }
        const bool inTrain = x >= train.left && x < train.right && y >= train.top && y < train.bottom;
        if (!inTrain) {
          ASSERT_EQ(now.Pixel(x, y), kBlack) << "trail at step " << step << " at " << x << "," << y;
        }
      }
    }
    const bool overlaps = !Intersection(train, Rect{0, 0, now.Width(), now.Height()}).Empty();
    if (overlaps && !inside) {
      ++entered;
      // It came in from outside: one step ago it was not in the picture.
      EXPECT_TRUE(train.left == now.Width() - 1 || train.right == 1) << "step " << step;
    }
    inside = overlaps;
    before = now;
  }
  // 3000 steps at one pixel: at least 3000 / (260 + 472 + 101) crossings.
  EXPECT_GE(entered, 3);
}

}  // namespace
}  // namespace kv
