#include "saver/run/Stage.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "saver/base/Random.h"
#include "saver/graphics/FadeLogo.h"
#include "saver/run/FrameDriver.h"
#include "saver/trains/CreateTrain.h"

namespace kv {
namespace {

constexpr Micros kMs = 1000;
constexpr Micros kWindowsClock = 15'625;  // the default timer of Windows 10 and later

class StageTest : public ::testing::Test {
 protected:
  static ScreenLayout OneMonitor(int w, int h, int32_t pixelSize) {
    return LayoutScreens({MonitorArea{Rect{0, 0, w, h}, true}}, 0, pixelSize);
  }

  static SaverSettings Settings(int32_t speed) {
    SaverSettings s;
    s.PauseDarkness = 0;  // the whole run is tracks and trains
    s.SpeedTrainMove = speed;
    return s;
  }

  // The next wake-up of a timer that fires only at multiples of
  // `granularity`, for the stage's next due step.
  static Micros NextWake(const Stage& stage, Micros now, Micros granularity) {
    const Micros due = now + stage.TimeUntilNextStep(now);
    return (due + granularity - 1) / granularity * granularity;
  }

  // Each present copies the changed blocks to the screen in memory.
  static void Present(Stage& stage, BitmapScreen& screen) {
    for (const Stage::Frame& f : stage.TakeFrames()) screen.Present(f);
  }
};

TEST_F(StageTest, KeepsTheDesignedPaceOnTheWindowsClock) {
  const Micros showTime = 20'000 * kMs;
  for (int32_t speed : {1, 4, 6}) {
    SCOPED_TRACE(::testing::Message() << "speed " << speed);
    Stage stage(OneMonitor(1024, 768, 0), Settings(speed), 7);
    stage.Start(0);
    long steps = 0;
    for (Micros now = 0; now <= showTime; now = NextWake(stage, now, kWindowsClock)) {
      steps += stage.Advance(now);
      ASSERT_FALSE(stage.Stopped()) << stage.FailureText();
    }
    const double expected = static_cast<double>(showTime) / ((7 - speed) * kMs);
    EXPECT_NEAR(steps, expected, expected * 0.01);
  }
}

TEST_F(StageTest, AStallRunsAtMostTheBoundAndThenKeepsThePace) {
  Stage stage(OneMonitor(1024, 768, 0), Settings(6), 7);  // a step every millisecond
  stage.Start(0);
  Micros now = 0;
  while (stage.Show(0).Mode() != ShowMode::TrainRun) {
    now = NextWake(stage, now, kWindowsClock);
    stage.Advance(now);
  }
  now += 2000 * kMs;  // two seconds with no wake-up
  EXPECT_LE(stage.Advance(now), StepPacer::kMaxStepsPerWake);
  const Micros next = NextWake(stage, now, kWindowsClock);
  const int steps = stage.Advance(next);
  EXPECT_NEAR(steps, (next - now) / kMs, 1);
}

TEST_F(StageTest, PresentCopiesWhatChangedAndRepaintAllCopiesEverything) {
  Stage stage(OneMonitor(640, 480, 0), Settings(4), 7);
  stage.Start(0);
  std::vector<Stage::Frame> frames = stage.TakeFrames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].changed, (Rect{0, 0, 640, 480}));  // the first present shows it all
  EXPECT_EQ(stage.TakeFrames()[0].changed.Width(), 0);   // nothing drawn since

  Micros now = 0;
  while (stage.Show(0).Mode() != ShowMode::TracksIn) stage.Advance(now += kMs);
  stage.TakeFrames();
  stage.Advance(now += 16 * kMs);
  const Stage::Frame f = stage.TakeFrames()[0];
  const int row = stage.Sequence(0).TrackY();
  EXPECT_GT(f.changed.Width(), 0);
  EXPECT_LE(f.changed.Width(), 16 + 2);  // about a step's worth of track per step
  EXPECT_LE(f.changed.top, row);
  EXPECT_GT(f.changed.bottom, row);

  stage.RepaintAll();
  EXPECT_EQ(stage.TakeFrames()[0].changed, (Rect{0, 0, 640, 480}));
  stage.Stop();
  EXPECT_TRUE(stage.Stopped());
  EXPECT_EQ(stage.Advance(now += 100 * kMs), 0);
}

// A front end copies only the changed parts: what it has on the screen is
// the show's picture at every frame (no changed pixel left out), while the
// tracks are laid, while the train runs and while the tracks are removed.
TEST_F(StageTest, CopyingTheChangedPartsKeepsTheScreenEqualToThePicture) {
  Stage stage(OneMonitor(640, 480, 1), Settings(6), 5);
  BitmapScreen screen(Rect{0, 0, 640, 480}, Rgb(1, 2, 3));
  stage.Start(0);
  std::set<ShowMode> seen;
  int frames = 0, wrong = 0;
  for (Micros now = 0; now < 12'000 * kMs; now += 16'667) {
    stage.Advance(now);
    Present(stage, screen);
    ASSERT_FALSE(stage.Stopped()) << stage.FailureText();
    const ShowMode mode = stage.Show(0).Mode();
    if (mode == ShowMode::TracksIn || mode == ShowMode::TrainRun || mode == ShowMode::TracksOut) seen.insert(mode);
    ++frames;
    wrong += screen.Pixels().Pixels() != stage.Picture(0).Pixels();
  }
  EXPECT_EQ(seen.size(), 3u) << "laying, run and removal within the time";
  EXPECT_EQ(wrong, 0) << "of " << frames << " frames";
}

// The same show at pixel size 2 on a screen twice as large: the screen is
// exactly the unscaled screen with every pixel a 2 x 2 block, at every frame.
TEST_F(StageTest, AScaledRunIsTheBlockEnlargementOfTheUnscaledRun) {
  struct Run {
    BitmapScreen screen;
    std::vector<Bitmap> shots;
  };
  const Micros shotTimes[] = {900 * kMs, 4200 * kMs, 7300 * kMs};  // tracks, train, train
  auto run = [&](int w, int h, int32_t pixelSize) {
    Stage stage(OneMonitor(w, h, pixelSize), Settings(4), 11);
    Run r{BitmapScreen(Rect{0, 0, w, h}, Rgb(1, 2, 3)), {}};
    stage.Start(0);
    Micros now = 0;
    for (Micros shot : shotTimes) {
      while (now < shot) {
        now = NextWake(stage, now, kWindowsClock);
        stage.Advance(now);
        Present(stage, r.screen);
      }
      r.shots.push_back(r.screen.Pixels());
    }
    return r;
  };
  const Run plain = run(800, 600, 1);
  const Run scaled = run(1600, 1200, 2);
  for (size_t i = 0; i < plain.shots.size(); ++i) {
    SCOPED_TRACE(i);
    const Bitmap& a = plain.shots[i];
    const Bitmap& b = scaled.shots[i];
    int lit = 0, differ = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) differ += b.Pixel(x, y) != a.Pixel(x / 2, y / 2);
    for (Color c : a.Pixels()) lit += c != kBlack;
    EXPECT_EQ(differ, 0);
    EXPECT_GT(lit, 500);  // something of the show is on the screen
  }
}

}  // namespace
}  // namespace kv
