#include "saver/run/ShowSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "saver/graphics/Train.h"
#include "saver/run/PreviewShow.h"

namespace kv {
namespace {

constexpr Micros kSecond = 1'000'000;

MonitorArea Monitor(int w, int h, int x = 0, int y = 0, bool primary = false) {
  return MonitorArea{Rect{x, y, x + w, y + h}, primary};
}

SaverSettings Quick(int32_t monitors = 0) {
  SaverSettings s;
  s.Monitors = monitors;
  s.SpeedTrainMove = 6;
  s.PauseDarkness = 0;
  return s;
}

// Runs the session until `until`, waking when it asks.
Micros RunUntil(ShowSession& session, FramePresenter& presenter, Micros from, Micros until) {
  Micros now = from;
  while (now < until && !session.Stopped()) now = std::min(until, session.Wake(now, presenter));
  return now;
}

// A changed screen lets the shows go on when every show keeps its place,
// size and pixel size, and starts them afresh otherwise.
TEST(ShowSessionTest, OneRuleForAChangedScreen) {
  const RefreshRate k60{60, 1}, k75{75, 1};
  struct Case {
    const char* what;
    int32_t monitorMode;
    ShowScreen before, after;
    bool afresh;
  } const cases[] = {
      {"moved on its monitor (the same monitors in its own coordinates)", 0,
       {{Monitor(800, 600)}, Rect{0, 0, 800, 600}, k60, {}},
       {{Monitor(800, 600)}, Rect{0, 0, 800, 600}, k60, {}}, false},
      {"moved to a monitor of another rate", 0,
       {{Monitor(800, 600)}, {}, k60, {}}, {{Monitor(800, 600)}, {}, k75, {}}, false},
      {"grown where no monitor shows it", 0,
       {{Monitor(800, 600)}, Rect{0, 0, 800, 600}, k60, {}},
       {{Monitor(800, 600)}, Rect{0, 0, 900, 650}, k60, {}}, false},
      {"a second monitor that stays black", 2,
       {{Monitor(800, 600, 0, 0, true)}, {}, k60, {}},
       {{Monitor(800, 600, 0, 0, true), Monitor(640, 480, 800, 0)}, {}, k60, {}}, false},
      {"resized", 0, {{Monitor(800, 600)}, {}, k60, {}}, {{Monitor(1024, 768)}, {}, k60, {}}, true},
      {"a second monitor with a show of its own", 0,
       {{Monitor(800, 600, 0, 0, true)}, {}, k60, {}},
       {{Monitor(800, 600, 0, 0, true), Monitor(640, 480, 800, 0)}, {}, k60, {}}, true},
      {"the monitors rearranged", 0,
       {{Monitor(800, 600, 0, 0, true), Monitor(640, 480, 800, 0)}, {}, k60, {}},
       {{Monitor(800, 600, 0, 0, true), Monitor(640, 480, -640, 0)}, {}, k60, {}}, true},
      {"a larger pixel size", 0, {{Monitor(1280, 720)}, {}, k60, {}}, {{Monitor(1280, 1440)}, {}, k60, {}}, true},
      {"one show across monitors whose shared rows shrink", 1,
       {{Monitor(800, 600, 0, 0, true), Monitor(800, 600, 800, 0)}, {}, k60, {}},
       {{Monitor(800, 600, 0, 0, true), Monitor(800, 500, 800, 0)}, {}, k60, {}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShowSession session(Quick(c.monitorMode), SessionSeed::Given(3), c.before);
    BitmapScreen screen(Rect{-700, 0, 1700, 1500});  // wide enough for every case
    session.Start(0);
    Micros now = RunUntil(session, screen, 0, 2 * kSecond);
    const long steps = session.Counts().steps;
    ASSERT_GT(steps, 100);
    const ShowMode mode = session.GetStage().Show(0).Mode();
    EXPECT_EQ(session.KeepsShows(c.after), !c.afresh);
    EXPECT_EQ(session.Reshape(c.after, now, nullptr), c.afresh);
    EXPECT_EQ(session.Rate(), c.after.rate);
    if (c.afresh) {
      EXPECT_EQ(session.Counts().steps, 0) << "the count starts with the new shows";
      EXPECT_EQ(session.GetStage().Show(0).Mode(), ShowMode::Darkness);
    } else {
      EXPECT_EQ(session.Counts().steps, steps);
      EXPECT_EQ(session.GetStage().Show(0).Mode(), mode);
    }
    EXPECT_EQ(session.Layout().virtualScreen, LayoutScreens(c.after.monitors, c.monitorMode, 0).virtualScreen);
    RunUntil(session, screen, now, now + kSecond);
    EXPECT_FALSE(session.Stopped()) << session.FailureText();
    EXPECT_GT(session.Counts().steps, c.afresh ? 0 : steps);
  }
}

// The parts of the window no show covers go out black with the first
// frame, after a change of the window, and with every repaint; the shows'
// pictures cover the rest.
TEST(ShowSessionTest, ThePartsNoShowCoversAreBlack) {
  const Color paint = Rgb(40, 50, 60);
  // The main monitor's show only; a window reaching beyond both monitors.
  ShowScreen screen{{Monitor(640, 480, 0, 0, true), Monitor(800, 600, 640, 0)}, Rect{0, 0, 1500, 700},
                    RefreshRate{60, 1}, {}};
  ShowSession session(Quick(2), SessionSeed::Given(1), screen);
  ASSERT_EQ(session.Layout().shows.size(), 1u);
  const std::vector<Rect> expected = UncoveredParts(Rect{0, 0, 1500, 700}, session.Layout());
  EXPECT_EQ(session.Uncovered(), expected);
  long uncoveredPixels = 0;
  for (const Rect& r : expected) uncoveredPixels += static_cast<long>(r.Width()) * r.Height();
  EXPECT_EQ(uncoveredPixels, 1500L * 700 - 640L * 480);

  const auto blackOutsideTheShow = [&](const BitmapScreen& s) {
    long black = 0;
    for (int y = 0; y < 700; ++y)
      for (int x = 0; x < 1500; ++x) black += (x >= 640 || y >= 480) && s.Pixels().Pixel(x, y) == kBlack;
    return black;
  };
  BitmapScreen window(Rect{0, 0, 1500, 700}, paint);
  session.Start(0);
  Micros now = session.Wake(0, window);
  EXPECT_EQ(blackOutsideTheShow(window), uncoveredPixels);

  BitmapScreen lost(Rect{0, 0, 1500, 700}, paint);
  session.Repaint(lost);
  EXPECT_EQ(blackOutsideTheShow(lost), uncoveredPixels);

  // The window grows; the show goes on and the new part is black with the
  // next frame.
  screen.surface = Rect{0, 0, 1600, 700};
  ASSERT_FALSE(session.Reshape(screen, now, nullptr));
  BitmapScreen grown(Rect{0, 0, 1600, 700}, paint);
  RunUntil(session, grown, now, now + 100'000);
  int paintLeft = 0;
  for (int y = 0; y < 700; ++y)
    for (int x = 0; x < 1600; ++x) paintLeft += grown.Pixels().Pixel(x, y) == paint;
  EXPECT_EQ(paintLeft, 0);
}

// What a desktop source reads is what shows that do not clear the screen
// start on: at the start and at a fresh start, never when the shows go on,
// and not at all when the screen is cleared.
TEST(ShowSessionTest, ShowsStartOnTheDesktopOnlyWhenTheyDoNotClearIt) {
  struct CountingDesktop : DesktopSource {
    void ReadDesktop(const std::function<void(const DesktopPixels&)>& seed) override {
      ++reads;
      std::vector<uint32_t> pixels(static_cast<size_t>(area.Width()) * area.Height(), colour);
      seed(DesktopPixels{pixels.data(), static_cast<size_t>(area.Width()), area});
    }
    Rect area{0, 0, 1024, 768};
    Color colour = Rgb(1, 2, 3);
    int reads = 0;
  };
  for (bool clear : {false, true}) {
    SCOPED_TRACE(clear ? "Clear Screen on" : "Clear Screen off");
    SaverSettings settings = Quick();
    settings.ClearScreen = clear;
    settings.PauseDarkness = 5;  // nothing drawn over it meanwhile
    CountingDesktop desktop;
    ShowSession session(settings, SessionSeed::Given(2), ShowScreen{{Monitor(800, 600)}, {}, kEveryWake, {}});
    session.Start(0, &desktop);
    EXPECT_EQ(desktop.reads, clear ? 0 : 1);
    EXPECT_EQ(session.GetStage().Picture(0).Pixel(400, 300), clear ? kBlack : desktop.colour);
    session.Reshape(ShowScreen{{Monitor(800, 600)}, Rect{0, 0, 900, 600}, kEveryWake, {}}, 10, &desktop);
    EXPECT_EQ(desktop.reads, clear ? 0 : 1) << "the shows go on";
    session.Reshape(ShowScreen{{Monitor(1024, 768)}, {}, kEveryWake, {}}, 20, &desktop);
    EXPECT_EQ(desktop.reads, clear ? 0 : 2);
    EXPECT_EQ(session.GetStage().Picture(0).Pixel(1000, 700), clear ? kBlack : desktop.colour);
  }
}

// One count for every front end: the steps of all shows, the trains whose
// tracks are gone, the first show's run steps and time; a limit stops it
// exactly, however many steps a wake-up runs.
TEST(ShowSessionTest, CountsTheStepsOfEveryShowUpToItsLimit) {
  struct Tally : FrameObserver {
    explicit Tally(const ShowSession& session) : session(session) {}
    void StepRan(size_t show, Micros, ShowMode before) override {
      ++steps;
      const ShowMode mode = session.GetStage().Show(show).Mode();
      trains += before == ShowMode::TracksOut && mode != ShowMode::TracksOut;
      runSteps += show == 0 && before == ShowMode::TrainRun;
    }
    const ShowSession& session;
    long steps = 0, trains = 0, runSteps = 0;
  };
  const ShowScreen twoMonitors{{Monitor(640, 480, 0, 0, true), Monitor(640, 480, 640, 0)}, {}, kEveryWake, {}};
  ShowSession session(Quick(), SessionSeed::Given(4), twoMonitors);
  Tally tally(session);
  session.SetObserver(&tally);
  BitmapScreen screen(session.Layout().virtualScreen);
  session.Start(0);
  Micros now = 0;
  while (session.Counts().trainsDone < 3) {
    now = session.Wake(now, screen);
    // Woken exactly when due, the first show's time is the clock's.
    ASSERT_EQ(session.ShowTime(now), now);
  }
  EXPECT_EQ(session.Counts().steps, tally.steps);
  EXPECT_EQ(session.Counts().trainsDone, tally.trains);
  EXPECT_EQ(session.Counts().firstShowRunSteps, tally.runSteps);
  EXPECT_GT(tally.runSteps, 640);
  EXPECT_LE(session.Counts().lastStepDue, now);

  // Both shows step at the same instants: a limit of an odd number of steps
  // falls inside a wake-up that runs two.
  ShowSession limited(Quick(), SessionSeed::Given(4), twoMonitors);
  limited.SetCountLimit(1001, -1);
  limited.Start(0);
  Micros at = 0;
  while (!limited.CountComplete()) at = limited.Wake(at, screen);
  EXPECT_EQ(limited.Counts().steps, 1001);
  ShowSession trains(Quick(), SessionSeed::Given(4), twoMonitors);
  trains.SetCountLimit(-1, 1);
  EXPECT_FALSE(trains.CountComplete());
  trains.Start(0);
  at = 0;
  while (!trains.CountComplete()) at = trains.Wake(at, screen);
  EXPECT_EQ(trains.Counts().trainsDone, 1);
}

// Shows that start afresh on a new layout go on in the fixed order where
// the old ones stood, and a paused session stays paused.
TEST(ShowSessionTest, AFreshStartKeepsTheOrderAndThePause) {
  ShowSession session(Quick(), SessionSeed::Given(6), ShowScreen{{Monitor(640, 480)}, {}, kEveryWake, {}});
  BitmapScreen screen(Rect{0, 0, 800, 600});
  session.Start(0);
  Micros now = 0;
  while (session.Counts().trainsDone < 2) now = session.Wake(now, screen);
  session.Pause(now);
  ASSERT_TRUE(session.Reshape(ShowScreen{{Monitor(800, 600)}, {}, kEveryWake, {}}, now, nullptr));
  EXPECT_TRUE(session.Paused());
  EXPECT_EQ(session.Wake(now + kSecond, screen), FrameDriver::kNever);
  session.Resume(now + kSecond);
  now += kSecond;
  while (!session.GetStage().Show(0).Train()) now = session.Wake(now, screen);
  EXPECT_EQ(session.GetStage().Show(0).Train()->GetDescription(), "3");
}

// The preview's session: one show of the preview's scale over its area,
// laid out anew when the area changes size.
TEST(ShowSessionTest, APreviewFollowsItsArea) {
  const auto area = [](int w, int h) { return ShowScreen{{Monitor(w, h)}, {}, RefreshRate{60, 1}, {}}; };
  ShowSession session(SaverSettings{}, SessionSeed::Given(7), area(152, 112), ShowKind::Preview);
  ASSERT_EQ(session.Layout().shows.size(), 1u);
  EXPECT_EQ(session.Layout().shows[0].factor, 1);
  EXPECT_TRUE(session.Uncovered().empty());
  BitmapScreen small(Rect{0, 0, 152, 112});
  session.Start(0);
  Micros now = RunUntil(session, small, 0, 3 * kSecond);
  EXPECT_EQ(session.GetStage().Show(0).Mode(), ShowMode::TrainRun);
  EXPECT_FALSE(session.Reshape(area(152, 112), now, nullptr));
  ASSERT_TRUE(session.Reshape(area(2100, 900), now, nullptr));
  const ShowPlacement& grown = session.Layout().shows[0];
  EXPECT_EQ(grown.factor, 3);
  EXPECT_EQ(grown.width, 700);
  EXPECT_EQ(grown.height, 300);
  EXPECT_TRUE(session.Uncovered().empty()) << "the enlarged picture covers the area";
  // The train crosses the whole grown area, every show pixel a 3 x 3 block.
  BitmapScreen large(Rect{0, 0, 2100, 900});
  int leftmost = 2100, rightmost = -1;
  for (Micros end = now + 12 * kSecond; now < end;) {
    now = session.Wake(now, large);
    for (int x = 0; x < 2100; x += 50)
      for (int y = 0; y < 900; y += 3)
        if (large.Pixels().Pixel(x, y) != kBlack) {
          leftmost = std::min(leftmost, x);
          rightmost = std::max(rightmost, x);
        }
  }
  EXPECT_LE(leftmost, 100);
  EXPECT_GE(rightmost, 2000);
  const Bitmap& picture = session.GetStage().Picture(0);
  for (int y = 0; y < 900; y += 7)
    for (int x = 0; x < 2100; x += 7) ASSERT_EQ(large.Pixels().Pixel(x, y), picture.Pixel(x / 3, y / 3));
}

}  // namespace
}  // namespace kv
