#include "saver/graphics/Tracks.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "saver/base/Random.h"
#include "saver/graphics/MemoryCanvas.h"

namespace kv {
namespace {

constexpr int kWidth = 1024, kHeight = 300, kRow = 200;
constexpr Color kGrey255 = Rgb(255, 255, 255);

// Records every single pixel the fading method sets.
class PixelLog : public MemoryCanvas {
 public:
  using MemoryCanvas::MemoryCanvas;
  void SetPixel(int x, int y, Color c) override {
    xs.push_back(x);
    MemoryCanvas::SetPixel(x, y, c);
  }
  std::vector<int> xs;
};

int TicksToFinish(TTracks& t, RandomGenerator& random, int limit = 100000) {
  for (int n = 1; n <= limit; ++n) {
    t.Step(random);
    if (t.CheckFinished()) return n;
  }
  return -1;
}

int LitInRow(const Bitmap& b, int row) {
  int lit = 0;
  for (int x = 0; x < b.Width(); ++x) lit += b.Pixel(x, row) != kBlack;
  return lit;
}

bool OnlyRowTouched(const Bitmap& b, int row) {
  for (int y = 0; y < b.Height(); ++y)
    if (y != row)
      for (int x = 0; x < b.Width(); ++x)
        if (b.Pixel(x, y) != kBlack) return false;
  return true;
}

struct PhaseCase {
  bool lay;
  bool direction;
  int inTicks;
  int outTicks;
};

class TrackPhases : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(TrackPhases, LengthsAndResultOnA1024WideWindow) {
  const PhaseCase c = GetParam();
  RandomGenerator random(7);
  Bitmap screen(kWidth, kHeight);
  MemoryCanvas canvas(screen);
  TTracks tracks(canvas, c.lay, 255, c.direction, kRow);

  EXPECT_EQ(TicksToFinish(tracks, random), c.inTicks);
  EXPECT_TRUE(tracks.LineComplete());
  EXPECT_FALSE(tracks.CheckFinished());  // told once only
  for (int x = 0; x < kWidth; ++x) ASSERT_EQ(screen.Pixel(x, kRow), kGrey255) << "x " << x;
  EXPECT_TRUE(OnlyRowTouched(screen, kRow));

  EXPECT_EQ(TicksToFinish(tracks, random), c.outTicks);
  EXPECT_FALSE(tracks.LineComplete());
  EXPECT_EQ(LitInRow(screen, kRow), 0);
  EXPECT_TRUE(OnlyRowTouched(screen, kRow));
  tracks.Release();
}

INSTANTIATE_TEST_SUITE_P(Methods, TrackPhases,
                         ::testing::Values(PhaseCase{true, true, 1280, 1279}, PhaseCase{true, false, 1280, 1279},
                                           PhaseCase{false, true, 205, 205}, PhaseCase{false, false, 205, 205}));

TEST(Tracks, LayingStripBrightensEachPixelStepByStep) {
  RandomGenerator random;  // laying draws nothing
  Bitmap screen(kWidth, kHeight);
  MemoryCanvas canvas(screen);
  TTracks tracks(canvas, true, 255, true, kRow);
  for (int n = 0; n < 600; ++n) tracks.Step(random);  // the last copy covered x = 344 .. 598
  EXPECT_EQ(screen.Pixel(300, kRow), kGrey255);  // passed by the whole strip
  EXPECT_EQ(screen.Pixel(344, kRow), kGrey255);  // under the strip's trailing end
  EXPECT_EQ(screen.Pixel(597, kRow), Rgb(1, 1, 1));  // 1 * 255 / 254
  EXPECT_EQ(screen.Pixel(598, kRow), kBlack);         // the strip's dark end
  EXPECT_EQ(screen.Pixel(599, kRow), kBlack);    // not reached yet
}

TEST(Tracks, StripIsAGradientOrTwoFlatHalvesOnPaletteScreens) {
  Bitmap screen(400, 10);
  MemoryCanvas canvas(screen);
  {
    TTracks gradient(canvas, true, 255, true, 5);
    const Bitmap& s = *gradient.Strip();
    ASSERT_EQ(s.Width(), 255);
    ASSERT_EQ(s.Height(), 1);
    EXPECT_EQ(s.Pixel(0, 0), kGrey255);
    EXPECT_EQ(s.Pixel(253, 0), Rgb(1, 1, 1));
    EXPECT_EQ(s.Pixel(254, 0), kBlack);
    EXPECT_EQ(s.Pixel(100, 0), Rgb(155, 155, 155));  // 154 * 255 / 254 = 154.6
    // The strip for the other direction is its mirror image: its trailing
    // (right) end carries the full level too.
    TTracks mirrored(canvas, true, 255, false, 5);
    for (int x = 0; x < 255; ++x) ASSERT_EQ(mirrored.Strip()->Pixel(x, 0), s.Pixel(254 - x, 0)) << x;
  }
  SetPaletteDeviceProbe([] { return true; });
  TTracks brightFirst(canvas, true, 96, true, 5);
  TTracks darkFirst(canvas, true, 96, false, 5);
  SetPaletteDeviceProbe(nullptr);
  for (int x : {0, 127}) {
    EXPECT_EQ(brightFirst.Strip()->Pixel(x, 0), Rgb(96, 96, 96));
    EXPECT_EQ(darkFirst.Strip()->Pixel(x, 0), kBlack);
  }
  for (int x : {128, 254}) {
    EXPECT_EQ(brightFirst.Strip()->Pixel(x, 0), kBlack);
    EXPECT_EQ(darkFirst.Strip()->Pixel(x, 0), Rgb(96, 96, 96));
  }
}

TEST(Tracks, FadingDrawsEveryPositionOncePerPhaseFiveATick) {
  RandomGenerator random(12345);
  Bitmap screen(101, 3);
  PixelLog canvas(screen);
  TTracks tracks(canvas, false, 255, true, 1);
  // 102 positions (0..101; 101 lies just outside the window): 21 ticks.
  for (int phase = 0; phase < 2; ++phase) {
    canvas.xs.clear();
    int ticks = 0;
    bool finished = false;
    while (!finished) {
      const size_t before = canvas.xs.size();
      tracks.Step(random);
      finished = tracks.CheckFinished();
      ++ticks;
      EXPECT_EQ(canvas.xs.size() - before, finished ? 2u : 5u);
    }
    EXPECT_EQ(ticks, 21);
    const std::set<int> distinct(canvas.xs.begin(), canvas.xs.end());
    EXPECT_EQ(canvas.xs.size(), 102u);
    EXPECT_EQ(distinct.size(), 102u);
    EXPECT_EQ(*distinct.rbegin(), 101);
    EXPECT_EQ(LitInRow(screen, 1), phase == 0 ? 101 : 0);
  }
}

TEST(Tracks, RepaintDrawsWhatExistsNow) {
  RandomGenerator random;
  Bitmap screen(kWidth, kHeight);
  MemoryCanvas canvas(screen);
  const auto repaint = [&](TTracks& t) {
    screen.Fill(kBlack);
    t.Paint();
    std::vector<int> lit;
    for (int x = 0; x < kWidth; ++x)
      if (screen.Pixel(x, kRow) != kBlack) lit.push_back(x);
    return lit;
  };
  canvas.SetPenColor(Rgb(1, 2, 3));

  // Right to left, while laying: from the right edge to the counter.
  TTracks leftwards(canvas, true, 255, false, kRow);
  for (int n = 0; n < 100; ++n) leftwards.Step(random);
  ASSERT_EQ(leftwards.Counter(), 924);
  std::vector<int> lit = repaint(leftwards);
  ASSERT_FALSE(lit.empty());
  EXPECT_EQ(lit.front(), 925);  // the line leaves out its end point
  EXPECT_EQ(lit.back(), 1023);
  EXPECT_EQ(lit.size(), 99u);
  EXPECT_EQ(canvas.PenColor(), Rgb(1, 2, 3));  // the pen comes back

  // Left to right: during the run the whole line, during removal from the
  // counter to the right edge.
  TTracks rightwards(canvas, true, 255, true, kRow);
  TicksToFinish(rightwards, random);
  EXPECT_EQ(repaint(rightwards).size(), static_cast<size_t>(kWidth));
  for (int n = 0; n < 50; ++n) rightwards.Step(random);
  ASSERT_EQ(rightwards.Counter(), 51);
  lit = repaint(rightwards);
  EXPECT_EQ(lit.front(), 51);
  EXPECT_EQ(lit.back(), 1023);

  // Fading: the whole line once complete, whatever the method.
  TTracks fading(canvas, false, 96, true, kRow);
  TicksToFinish(fading, random);
  EXPECT_EQ(repaint(fading).size(), static_cast<size_t>(kWidth));
  fading.Step(random);  // first removal step: 5 pixels gone
  EXPECT_EQ(repaint(fading).size(), static_cast<size_t>(kWidth - 5));
}

TEST(Tracks, AWindowWiderThanSixteenBitsIsARangeError) {
  Bitmap screen(65536, 1);
  MemoryCanvas canvas(screen);
  EXPECT_THROW(TTracks(canvas, true, 255, true, 0), std::range_error);
}

}  // namespace
}  // namespace kv
