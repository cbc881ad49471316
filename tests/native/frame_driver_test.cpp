#include "saver/run/FrameDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "saver/graphics/Train.h"
#include "saver/trains/CreateTrain.h"

namespace kv {
namespace {

constexpr Micros kSecond = 1'000'000;
constexpr RefreshRate k5994{60000, 1001};

TEST(RefreshRateTest, ReducedAndKeptSane) {
  struct Case {
    uint64_t numerator, denominator;
    RefreshRate expected;
  } const cases[] = {
      {60000, 1001, {60000, 1001}},
      {120, 2, {60, 1}},
      {148'500'000, 2200 * 1125, {60, 1}},  // a 1080p mode's pixel clock and totals
      {144, 1, {144, 1}},
      {0, 1, kFallbackRefreshRate},     // no timing
      {60, 0, kFallbackRefreshRate},
      {1, 2, kFallbackRefreshRate},     // half a frame a second: no display's
      {1001, 1, kFallbackRefreshRate},  // above 1000 Hz
      {1000, 1, {1000, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.numerator << "/" << c.denominator);
    EXPECT_EQ(MakeRefreshRate(c.numerator, c.denominator), c.expected);
  }
  // Terms too large for the grid shrink, keeping the rate within a millionth.
  const RefreshRate big = MakeRefreshRate(593'999'999ull, 9'900'001ull);
  EXPECT_NEAR(RefreshHz(big), 593'999'999.0 / 9'900'001.0, 60e-6);
  EXPECT_TRUE(Faster(RefreshRate{60, 1}, k5994));
  EXPECT_FALSE(Faster(k5994, RefreshRate{60, 1}));
}

// Over 60 s the grid gives the rate's number of frames, each interval the
// period rounded down or up, never a frame twice or one left out, from any
// origin and from a time before it.
TEST(FrameGridTest, ExactRateOverAMinute) {
  const RefreshRate rates[] = {k5994, {60, 1}, {144, 1}};
  for (RefreshRate rate : rates) {
    for (Micros origin : {Micros{0}, Micros{-3'333'333}, Micros{987'654'321'000}}) {
      SCOPED_TRACE(::testing::Message() << rate.numerator << "/" << rate.denominator << " from " << origin);
      const FrameGrid grid(rate, origin);
      const double period = 1e6 * rate.denominator / rate.numerator;
      const Micros shortest = static_cast<Micros>(std::floor(period));
      const Micros longest = static_cast<Micros>(std::ceil(period));
      EXPECT_EQ(grid.ShortestPeriod(), shortest);
      long frames = 0;
      Micros last = origin;
      for (Micros t = grid.NextAfter(origin); t <= origin + 60 * kSecond; t = grid.NextAfter(t)) {
        const Micros interval = t - last;
        ASSERT_TRUE(interval == shortest || interval == longest) << "interval " << interval << " at frame " << frames;
        // Every instant between two frames leads to the later one.
        ASSERT_EQ(grid.NextAfter(last + interval / 2), t);
        ASSERT_EQ(grid.NextAfter(t - 1), t);
        last = t;
        ++frames;
      }
      EXPECT_NEAR(frames, RefreshHz(rate) * 60, 1.0);
      // Seen from before the origin, the grid is the same grid.
      const Micros early = grid.NextAfter(origin - 10 * kSecond);
      EXPECT_LE(early - (origin - 10 * kSecond), longest);
      EXPECT_EQ(grid.NextAfter(origin - 1), origin);
    }
  }
}

class FrameDriverTest : public ::testing::Test {
 protected:
  static ScreenLayout OneMonitor(int w, int h, int32_t pixelSize = 1) {
    return LayoutScreens({MonitorArea{Rect{0, 0, w, h}, true}}, 0, pixelSize);
  }

  static SaverSettings Settings(int32_t speed, int32_t pauseSeconds) {
    SaverSettings s;
    s.PauseDarkness = pauseSeconds;
    s.SpeedTrainMove = speed;
    s.ShowLogo = false;
    return s;
  }

  // The screen pixels of the shows that differ from their pictures'
  // enlarged pixels.
  static long Differences(const Bitmap& screen, const Stage& stage) {
    const Rect vs = stage.Layout().virtualScreen;
    long differ = 0;
    for (size_t i = 0; i < stage.ShowCount(); ++i) {
      const ShowPlacement& place = stage.Layout().shows[i];
      const Rect& d = place.destination;
      for (int y = d.top; y < d.bottom; ++y)
        for (int x = d.left; x < d.right; ++x)
          differ += screen.Pixel(x - vs.left, y - vs.top) !=
                    stage.Picture(i).Pixel((x - d.left) / place.factor, (y - d.top) / place.factor);
    }
    return differ;
  }
};

// FNV-1a over the pixels: pictures compared without keeping them.
uint64_t Fingerprint(const Bitmap& picture) {
  uint64_t h = 14695981039346656037ull;
  for (uint32_t p : picture.Pixels()) h = (h ^ p) * 1099511628211ull;
  return h;
}

// Counts what the driver reports.
struct Tally : FrameObserver {
  long steps = 0;
  long preparations = 0;
  void StepRan(size_t, Micros, ShowMode) override { ++steps; }
  void PreparationBegins(size_t) override { ++preparations; }
};

// Counts frames and remembers when they went out.
struct FrameCounter : BitmapScreen {
  using BitmapScreen::BitmapScreen;
  long frames = 0;
  void FrameDone() override { ++frames; }
};

// While tracks and trains move, the driver wakes on every frame of the grid
// and presents each: the frames are the rate's, one period apart.
TEST_F(FrameDriverTest, WakesOnEveryFrameWhileSomethingMoves) {
  for (RefreshRate rate : {k5994, RefreshRate{60, 1}, RefreshRate{144, 1}}) {
    SCOPED_TRACE(rate.numerator);
    FrameDriver driver(OneMonitor(640, 480), Settings(6, 0), 7, rate);
    FrameCounter screen(driver.GetStage().Layout().virtualScreen);
    const FrameGrid grid(rate);
    driver.Start(0);
    Micros now = 0;
    long wakes = 0;
    while (now <= 10 * kSecond) {
      const Micros next = driver.Wake(now, screen);
      ASSERT_FALSE(driver.Stopped());
      ASSERT_GT(next, now);
      ASSERT_LE(next - now, grid.ShortestPeriod() + 1) << "at " << now;
      now = next;
      ++wakes;
    }
    EXPECT_NEAR(screen.frames, RefreshHz(rate) * 10, 1.0);
    EXPECT_EQ(screen.frames, wakes);
  }
}

// In a dark pause nothing moves: after its dark frame the driver sleeps
// until the pause ends. The player's rate (every wake) sleeps until each step.
TEST_F(FrameDriverTest, SleepsUntilTheNextStepWhenNothingMoves) {
  FrameDriver driver(OneMonitor(640, 480), Settings(4, 5), 7, RefreshRate{60, 1});
  BitmapScreen screen(driver.GetStage().Layout().virtualScreen);
  driver.Start(1000);
  ASSERT_EQ(driver.GetStage().Show(0).Mode(), ShowMode::Darkness);
  const Micros pauseEnd = driver.GetStage().Pacer(0).NextDue();
  EXPECT_EQ(pauseEnd, 1000 + 5 * kSecond + 1000);
  EXPECT_EQ(driver.Wake(1000, screen), pauseEnd);
  // Waking early does nothing.
  EXPECT_EQ(driver.Wake(2 * kSecond, screen), pauseEnd);

  FrameDriver player(OneMonitor(640, 480), Settings(4, 0), 7, kEveryWake);
  BitmapScreen playerScreen(player.GetStage().Layout().virtualScreen);
  player.Start(0);
  Micros now = 0;
  for (int i = 0; i < 200; ++i) {
    const Micros next = player.Wake(now, playerScreen);
    ASSERT_EQ(next, std::max(now, player.GetStage().Pacer(0).NextDue()));
    now = next;
  }
}

// After a stall the driver presents once and starts a new grid a period
// later: no burst of frames. A grid locked to the display's blanks keeps
// their phase instead.
TEST_F(FrameDriverTest, AStallStartsANewGridWithoutABurst) {
  for (bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "locked to the blanks" : "free");
    FrameDriver driver(OneMonitor(640, 480), Settings(6, 0), 7, k5994);
    const Micros blank = 4321;
    if (locked) driver.LockToVerticalBlank(blank);
    FrameCounter screen(driver.GetStage().Layout().virtualScreen);
    driver.Start(0);
    Micros now = 0;
    while (driver.GetStage().Show(0).Mode() != ShowMode::TrainRun) now = driver.Wake(now, screen);
    const long framesBefore = screen.frames;
    now += 500'000 + 777;  // half a second without a wake-up
    const Micros next = driver.Wake(now, screen);
    EXPECT_EQ(screen.frames, framesBefore + 1);
    const FrameGrid fresh(k5994, locked ? blank : now);
    EXPECT_EQ(next, fresh.NextAfter(now));
    if (!locked) {
      EXPECT_EQ(next - now, fresh.ShortestPeriod());
    }
    const Micros after = driver.Wake(next, screen);
    EXPECT_EQ(after, fresh.NextAfter(next));
  }
}

// A paused show runs no steps, and on resume goes on where it was: its
// pictures are those of a show that never paused, later by the pause.
TEST_F(FrameDriverTest, PauseRunsNothingAndResumeGoesOnWithoutABurst) {
  const Micros pauseAt = 3 * kSecond, pauseFor = 30 * kSecond, lookAt = 2 * kSecond;
  auto run = [&](bool pause, Tally& tally, long& stepsOnResume) {
    auto driver = std::make_unique<FrameDriver>(OneMonitor(640, 480), Settings(6, 1), 9, RefreshRate{60, 1});
    driver->SetObserver(&tally);
    BitmapScreen screen(driver->GetStage().Layout().virtualScreen);
    driver->Start(0);
    Micros now = 0;
    while (now < pauseAt) now = driver->Wake(now, screen);
    Micros shift = 0;
    if (pause) {
      driver->Pause(now);
      const long before = tally.steps;
      EXPECT_EQ(driver->Wake(now + 1000, screen), FrameDriver::kNever);
      EXPECT_EQ(driver->Wake(now + pauseFor / 2, screen), FrameDriver::kNever);
      EXPECT_EQ(tally.steps, before);
      shift = pauseFor;
      driver->Resume(now + shift);
      now += shift;
      now = driver->Wake(now, screen);
      stepsOnResume = tally.steps - before;
    }
    while (now < pauseAt + shift + lookAt) now = driver->Wake(now, screen);
    driver->GetStage().Advance(pauseAt + shift + lookAt);
    return driver;
  };
  Tally plainTally, pausedTally;
  long ignored = 0, stepsOnResume = -1;
  const auto plain = run(false, plainTally, ignored);
  const auto paused = run(true, pausedTally, stepsOnResume);
  EXPECT_LE(stepsOnResume, 17) << "no more than a frame's worth of 1 ms steps";
  EXPECT_EQ(pausedTally.steps, plainTally.steps);
  EXPECT_EQ(paused->GetStage().Picture(0).Pixels(), plain->GetStage().Picture(0).Pixels());
  EXPECT_NE(plain->GetStage().Show(0).Mode(), ShowMode::Darkness) << "the look falls where something is drawn";
}

// The driver makes each train ahead in its dark pause, and the show is
// pixel for pixel the one a stage without preparation runs.
TEST_F(FrameDriverTest, APreparedTrainRunsTheSameShow) {
  FrameDriver driver(OneMonitor(640, 480), Settings(5, 1), 3, RefreshRate{60, 1});
  Tally tally;
  driver.SetObserver(&tally);
  BitmapScreen screen(driver.GetStage().Layout().virtualScreen);
  // The plain stage's show starts from the same seed.
  std::vector<uint64_t> prepared;
  std::vector<Micros> times;
  driver.Start(0);
  long runsStartedPrepared = 0, wakes = 0;
  Micros now = 0;
  ShowMode last = driver.GetStage().Show(0).Mode();
  while (now < 25 * kSecond) {
    const bool wasPrepared = driver.GetStage().Sequence(0).TrainPrepared();
    const Micros at = now;
    now = driver.Wake(at, screen);
    const ShowMode mode = driver.GetStage().Show(0).Mode();
    if (last == ShowMode::Darkness && mode == ShowMode::TracksIn && wasPrepared) ++runsStartedPrepared;
    last = mode;
    if (++wakes % 5 == 0) {
      times.push_back(at);
      prepared.push_back(Fingerprint(driver.GetStage().Picture(0)));
    }
  }
  EXPECT_GE(runsStartedPrepared, 2);
  EXPECT_GE(tally.preparations, runsStartedPrepared);

  Stage stage(OneMonitor(640, 480), Settings(5, 1), 3);
  stage.Start(0);
  ASSERT_GT(times.size(), 50u);
  for (size_t i = 0; i < times.size(); ++i) {
    stage.Advance(times[i]);
    ASSERT_EQ(Fingerprint(stage.Picture(0)), prepared[i]) << "at " << times[i] << " us";
  }
}

// What each show of a layout does with its trains: the numbers it runs, and
// whether each run took the train its show made ahead in the dark pause.
struct TrainRuns : FrameObserver {
  explicit TrainRuns(const Stage& stage)
      : stage(stage), numbers(stage.ShowCount()), madeAhead(stage.ShowCount()), waiting(stage.ShowCount()),
        starting(stage.ShowCount(), false) {}
  void PreparationEnds(size_t show) override { madeAhead[show] = stage.Sequence(show).PreparedTrainRun(); }
  void StepRan(size_t show, Micros, ShowMode before) override {
    const ShowSequence& s = stage.Sequence(show);
    if (before == ShowMode::TracksIn && s.Mode() == ShowMode::TrainRun) {
      // The tracks lie: the train made ahead must still wait for its run.
      waiting[show] = s.TrainPrepared() && s.PreparedTrainRun() == madeAhead[show] ? madeAhead[show] : nullptr;
      starting[show] = true;
    } else if (before == ShowMode::TrainRun && starting[show]) {
      starting[show] = false;
      ASSERT_NE(s.Train(), nullptr);
      numbers[show].push_back(std::stoi(s.Train()->GetDescription()));
      composedOnTheFrame += !waiting[show] || s.Train() != waiting[show];
    }
  }
  // The fewest trains any show has run.
  size_t Fewest() const {
    size_t fewest = SIZE_MAX;
    for (const auto& n : numbers) fewest = std::min(fewest, n.size());
    return fewest;
  }
  const Stage& stage;
  std::vector<std::vector<int>> numbers;
  std::vector<const TTrain*> madeAhead, waiting;
  std::vector<bool> starting;  // the next step is a run's first
  long composedOnTheFrame = 0;
};

// Two monitors, each its own show, in the fixed order: each show runs the
// trains 1, 2, 3 ... of the table in its own sequence, whatever the other
// draws meanwhile, and every train is the one its show made ahead in the
// dark pause (none is composed on the frame), with laid and faded tracks.
TEST_F(FrameDriverTest, TwoShowsEachRunTheFixedOrderOnTrainsMadeAhead) {
  const ScreenLayout layout = LayoutScreens(
      {MonitorArea{Rect{0, 0, 640, 480}, true}, MonitorArea{Rect{640, 0, 1440, 600}, false}}, 0, 1);
  ASSERT_EQ(layout.shows.size(), 2u);
  std::vector<int> expected;
  for (int n = 1; n <= TrainCount() + 2; ++n) expected.push_back((n - 1) % TrainCount() + 1);
  for (bool lay : {true, false}) {
    SCOPED_TRACE(lay ? "laid tracks" : "faded tracks");
    SaverSettings settings = Settings(6, 1);
    settings.TrackMethod = lay;
    FrameDriver driver(layout, settings, 11, RefreshRate{60, 1});
    TrainRuns runs(driver.GetStage());
    driver.SetObserver(&runs);
    BitmapScreen screen(layout.virtualScreen);
    driver.Start(0);
    for (Micros now = 0; runs.Fewest() < expected.size() && !HasFatalFailure();) {
      now = driver.Wake(now, screen);
      ASSERT_FALSE(driver.Stopped()) << driver.GetStage().FailureText();
    }
    for (size_t show = 0; show < 2; ++show) {
      runs.numbers[show].resize(expected.size());
      EXPECT_EQ(runs.numbers[show], expected) << "show " << show;
    }
    EXPECT_EQ(runs.composedOnTheFrame, 0);
  }
}

// Presenting only the changed rectangles keeps the screen equal to the
// pictures, on two monitors, one of them at pixel size 2. A repaint elsewhere (PresentAll
// into another screen, as a WM_PAINT clipped to a corner) takes nothing from
// the next frame, and restores a screen that lost everything.
TEST_F(FrameDriverTest, PresentedRectanglesKeepTheScreenEqualToThePictures) {
  const ScreenLayout layout = LayoutScreens(
      {MonitorArea{Rect{0, 0, 640, 480}, true}, MonitorArea{Rect{-1280, 100, 0, 1060}, false}}, 0, 2);
  ASSERT_EQ(layout.shows.size(), 2u);
  ASSERT_EQ(layout.shows[1].factor, 2);
  FrameDriver driver(layout, Settings(6, 0), 7, RefreshRate{75, 1});
  BitmapScreen screen(layout.virtualScreen, Rgb(1, 2, 3));
  driver.Start(0);
  long frames = 0, wrong = 0;
  for (Micros now = 0; now < 6 * kSecond;) {
    now = driver.Wake(now, screen);
    ++frames;
    wrong += Differences(screen.Pixels(), driver.GetStage()) != 0;
    if (frames % 10 == 0) {
      driver.GetStage().Advance(now);  // changes wait for the frame
      BitmapScreen elsewhere(layout.virtualScreen);
      driver.PresentAll(elsewhere);
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << frames << " frames";

  BitmapScreen lost(layout.virtualScreen, Rgb(9, 9, 9));
  driver.PresentAll(lost);
  EXPECT_EQ(Differences(lost.Pixels(), driver.GetStage()), 0);
}

// Each show pixel takes the desktop pixel at its block's top left; what the
// capture does not cover stays as it was.
TEST_F(FrameDriverTest, SeedsThePicturesFromTheDesktop) {
  const ScreenLayout layout = LayoutScreens(
      {MonitorArea{Rect{0, 0, 600, 400}, true}, MonitorArea{Rect{-1280, 0, 0, 960}, false}}, 0, 2);
  ASSERT_EQ(layout.shows.size(), 2u);
  ASSERT_EQ(layout.shows[1].factor, 2);
  FrameDriver driver(layout, Settings(4, 5), 7);
  // The capture leaves out the first 10 columns of the virtual screen.
  const Rect area{layout.virtualScreen.left + 10, layout.virtualScreen.top, layout.virtualScreen.right,
                  layout.virtualScreen.bottom};
  const size_t stride = static_cast<size_t>(area.Width()) + 3;
  std::vector<uint32_t> desktop(stride * area.Height());
  auto colourAt = [](int x, int y) { return Rgb(static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y)); };
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      desktop[static_cast<size_t>(y - area.top) * stride + (x - area.left)] = 0xFF000000u | colourAt(x, y);
  const Color untouched = Rgb(7, 7, 7);
  for (size_t i = 0; i < 2; ++i) driver.GetStage().Picture(i).Fill(untouched);
  driver.SeedFromDesktop(DesktopPixels{desktop.data(), stride, area});
  int checked = 0;
  for (size_t i = 0; i < 2; ++i) {
    const ShowPlacement& place = layout.shows[i];
    const Bitmap& picture = driver.GetStage().Picture(i);
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) {
        const int sx = place.destination.left + x * place.factor, sy = place.destination.top + y * place.factor;
        const Color expected = sx >= area.left ? colourAt(sx, sy) : untouched;
        ASSERT_EQ(picture.Pixel(x, y), expected) << "show " << i << " at " << x << "," << y;
        ++checked;
      }
  }
  EXPECT_EQ(checked, 600 * 400 + 640 * 480);
}

}  // namespace
}  // namespace kv
