#include "saver/run/ScreenLayout.h"

#include <gtest/gtest.h>

#include <vector>

#include "saver/graphics/FadeLogo.h"
#include "saver/graphics/MemoryCanvas.h"
#include "saver/base/Random.h"
#include "saver/run/ShowSequence.h"
#include "saver/trains/CreateTrain.h"

namespace kv {
namespace {

MonitorArea Monitor(int w, int h, int x, int y, bool primary = false) { return MonitorArea{Rect{x, y, x + w, y + h}, primary}; }

const std::vector<MonitorArea> kSideBySide = {Monitor(1024, 768, 0, 0, true), Monitor(1280, 1024, 1024, 0)};

TEST(ScreenLayout, AutomaticPixelFactorLeavesAtLeast720Rows) {
  const std::pair<int, int> cases[] = {{480, 1}, {768, 1}, {1080, 1}, {1439, 1}, {1440, 2}, {2160, 3}, {2880, 4}};
  for (auto [rows, factor] : cases) EXPECT_EQ(AutomaticPixelFactor(rows), factor) << rows;
}

// Every setting on screens from tiny to 8K: the factor is lowered until the
// show keeps at least 640 x 480 pixels, and never below 1.
TEST(ScreenLayout, PixelSizeLeavesAtLeast640x480ShowPixels) {
  struct Case {
    int w, h;
    int factors[5];  // for the settings 0 (automatic) .. 4
  };
  const Case cases[] = {
      {160, 120, {1, 1, 1, 1, 1}},     {800, 600, {1, 1, 1, 1, 1}},     {1024, 768, {1, 1, 1, 1, 1}},
      {1366, 768, {1, 1, 1, 1, 1}},    {1920, 1080, {1, 1, 2, 2, 2}},   {2560, 1440, {2, 1, 2, 3, 3}},
      {3840, 2160, {3, 1, 2, 3, 4}},   {7680, 4320, {6, 1, 2, 3, 4}},
  };
  for (const Case& c : cases)
    for (int32_t setting = 0; setting <= 4; ++setting) {
      SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " size " << setting);
      const int factor = c.factors[setting];
      EXPECT_EQ(PixelFactorFor(setting, c.w, c.h), factor);
      const ScreenLayout layout = LayoutScreens({Monitor(c.w, c.h, 0, 0, true)}, 0, setting);
      ASSERT_EQ(layout.shows.size(), 1u);
      const ShowPlacement& show = layout.shows[0];
      EXPECT_EQ(show.factor, factor);
      EXPECT_EQ(show.width, c.w / factor);
      EXPECT_EQ(show.height, c.h / factor);
      EXPECT_EQ(show.destination, (Rect{0, 0, show.width * factor, show.height * factor}));
      const int wanted = setting == 0 ? AutomaticPixelFactor(c.h) : setting;
      EXPECT_EQ(layout.notes.size(), factor == wanted ? 0u : 1u);
    }
  for (const Case& c : cases) EXPECT_EQ(LargestPixelSize(c.w, c.h), c.factors[4]) << c.w << "x" << c.h;
}

TEST(ScreenLayout, PixelSizeOutOfRangeAndLeftOverPixels) {
  struct Case {
    int w, h;
    int32_t pixelSize;
    int factor, width, height;
    bool noted;
  };
  const Case cases[] = {
      {2560, 1440, 3, 3, 853, 480, false},  // a column is left over: it stays black
      {3840, 2160, 9, 4, 960, 540, true},   // above 4
      {1920, 1080, -1, 1, 1920, 1080, true},  // below 0: automatic
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " size " << c.pixelSize);
    const ScreenLayout layout = LayoutScreens({Monitor(c.w, c.h, 0, 0, true)}, 0, c.pixelSize);
    ASSERT_EQ(layout.shows.size(), 1u);
    const ShowPlacement& show = layout.shows[0];
    EXPECT_EQ(show.factor, c.factor);
    EXPECT_EQ(show.width, c.width);
    EXPECT_EQ(show.height, c.height);
    EXPECT_EQ(!layout.notes.empty(), c.noted);
  }
  const ScreenLayout odd = LayoutScreens({Monitor(2560, 1440, 0, 0, true)}, 0, 3);
  EXPECT_EQ(odd.black, (std::vector<Rect>{{2559, 0, 2560, 1440}}));
}

TEST(ScreenLayout, EachMonitorItsOwnShow) {
  const ScreenLayout layout = LayoutScreens(kSideBySide, 0, 0);
  EXPECT_EQ(layout.virtualScreen, (Rect{0, 0, 2304, 1024}));
  ASSERT_EQ(layout.shows.size(), 2u);
  EXPECT_EQ(layout.shows[0].destination, kSideBySide[0].area);
  EXPECT_EQ(layout.shows[1].destination, kSideBySide[1].area);
  const ShowGeometry& g = layout.shows[1].geometry;
  EXPECT_EQ(g.trackBand, (Rect{0, 0, 1280, 1024}));
  EXPECT_EQ(g.leftCorners, g.trackBand);
  EXPECT_EQ(g.rightCorners, g.trackBand);
  EXPECT_TRUE(layout.black.empty());
  EXPECT_TRUE(layout.notes.empty());
}

TEST(ScreenLayout, MainMonitorOnlyLeavesTheOthersBlack) {
  // The main monitor listed second, and to the left of the origin.
  const std::vector<MonitorArea> monitors = {Monitor(1920, 1080, 0, 0), Monitor(1280, 1024, -1280, 0, true)};
  ScreenLayout layout = LayoutScreens(monitors, 2, 0);
  ASSERT_EQ(layout.shows.size(), 1u);
  EXPECT_EQ(layout.shows[0].destination, monitors[1].area);
  EXPECT_EQ(layout.black, (std::vector<Rect>{monitors[0].area}));
  EXPECT_EQ(layout.virtualScreen, (Rect{-1280, 0, 1920, 1080}));

  // Without a marked main monitor the one at the origin is it.
  layout = LayoutScreens({Monitor(1280, 1024, -1280, 0), Monitor(1920, 1080, 0, 0)}, 2, 0);
  ASSERT_EQ(layout.shows.size(), 1u);
  EXPECT_EQ(layout.shows[0].destination, (Rect{0, 0, 1920, 1080}));
  EXPECT_EQ(layout.notes.size(), 1u);
}

TEST(ScreenLayout, UnknownModeIsEachMonitorAndMirrorsCountOnce) {
  const ScreenLayout layout = LayoutScreens({kSideBySide[0], kSideBySide[1], kSideBySide[1]}, 7, 0);
  EXPECT_EQ(layout.shows.size(), 2u);
  EXPECT_EQ(layout.notes.size(), 1u);
  EXPECT_TRUE(LayoutScreens({}, 0, 0).shows.empty());
}

TEST(ScreenLayout, SpanJoinsSideBySideMonitorsOnTheRowsAllOfThemShow) {
  struct Case {
    const char* name;
    std::vector<MonitorArea> monitors;
    int32_t pixelSize;
    size_t shows;
    Rect destination;  // of the first show
    int factor;
    Rect band;         // of the first show
  };
  const Case cases[] = {
      {"different heights", kSideBySide, 0, 1, {0, 0, 2304, 1024}, 1, {0, 0, 2304, 768}},
      {"lower right monitor", {Monitor(1024, 768, 0, 0, true), Monitor(1280, 1024, 1024, 200)}, 0, 1,
       {0, 0, 2304, 1224}, 1, {0, 200, 2304, 768}},
      {"two 4K, automatic", {Monitor(3840, 2160, 0, 0, true), Monitor(3840, 2160, 3840, 0)}, 0, 1,
       {0, 0, 7680, 2160}, 3, {0, 0, 2560, 720}},
      {"4K beside full HD: the smaller factor", {Monitor(3840, 2160, 0, 0, true), Monitor(1920, 1080, 3840, 0)}, 0, 1,
       {0, 0, 5760, 2160}, 1, {0, 0, 5760, 1080}},
      {"odd offset at factor 2", {Monitor(1280, 1440, 0, 0, true), Monitor(1280, 1440, 1280, 3)}, 2, 1,
       {0, 0, 2560, 1442}, 2, {0, 2, 1280, 720}},
      {"too little overlap: two shows", {Monitor(1024, 768, 0, 0, true), Monitor(1024, 768, 1024, 700)}, 0, 2,
       {0, 0, 1024, 768}, 1, {0, 0, 1024, 768}},
      {"stacked: two shows", {Monitor(1024, 768, 0, 0, true), Monitor(1024, 768, 0, 768)}, 0, 2, {0, 0, 1024, 768},
       1, {0, 0, 1024, 768}},
      {"gap between: two shows", {Monitor(1024, 768, 0, 0, true), Monitor(1024, 768, 1100, 0)}, 0, 2,
       {0, 0, 1024, 768}, 1, {0, 0, 1024, 768}},
      // A row over the lower monitor would cover it: the right one goes alone.
      {"L shape", {Monitor(1024, 768, 0, 0, true), Monitor(1280, 1024, 1024, 0), Monitor(1024, 768, 0, 768)}, 0, 3,
       {0, 0, 1024, 768}, 1, {0, 0, 1024, 768}},
      {"three in a row", {Monitor(1024, 768, 1024, 0, true), Monitor(1024, 768, 2048, 0), Monitor(1024, 768, 0, 0)},
       0, 1, {0, 0, 3072, 768}, 1, {0, 0, 3072, 768}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScreenLayout layout = LayoutScreens(c.monitors, 1, c.pixelSize);
    ASSERT_EQ(layout.shows.size(), c.shows);
    const ShowPlacement& show = layout.shows[0];
    EXPECT_EQ(show.destination, c.destination);
    EXPECT_EQ(show.factor, c.factor);
    EXPECT_EQ(show.geometry.trackBand.top, c.band.top);
    EXPECT_EQ(show.geometry.trackBand.bottom, c.band.bottom);
    EXPECT_EQ(show.geometry.leftCorners, show.monitors.front());
    EXPECT_EQ(show.geometry.rightCorners, show.monitors.back());
  }
}

// Every pixel of every monitor is covered exactly once, by a show or by
// black: no monitor keeps the desktop, and no two shows overlap on a monitor.
TEST(ScreenLayout, EveryMonitorPixelIsCoveredOnce) {
  const std::vector<std::vector<MonitorArea>> sets = {
      kSideBySide,
      {Monitor(1366, 768, 0, 0, true), Monitor(1024, 768, 1366, 100)},
      {Monitor(1024, 768, 0, 0, true), Monitor(1280, 1024, 1024, 0), Monitor(1024, 768, 0, 768)},
      {Monitor(800, 600, -800, -50), Monitor(1024, 768, 0, 0, true)},
      {Monitor(1283, 961, 0, 0, true), Monitor(1024, 768, 1283, 100)},  // factor 2 with a column and a row left
  };
  for (const auto& monitors : sets)
    for (int32_t mode : {0, 1, 2})
      for (int32_t size : {0, 2}) {
        SCOPED_TRACE(::testing::Message() << monitors.size() << " monitors, mode " << mode << ", size " << size);
        const ScreenLayout layout = LayoutScreens(monitors, mode, size);
        const Rect vs = layout.virtualScreen;
        std::vector<int> cover(static_cast<size_t>(vs.Width()) * vs.Height(), 0);
        auto add = [&](const Rect& r) {
          for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
              if (x >= vs.left && x < vs.right && y >= vs.top && y < vs.bottom)
                ++cover[static_cast<size_t>(y - vs.top) * vs.Width() + (x - vs.left)];
        };
        for (const ShowPlacement& s : layout.shows) add(s.destination);
        for (const Rect& r : layout.black) add(r);
        int wrong = 0;
        for (const MonitorArea& m : monitors)
          for (int y = m.area.top; y < m.area.bottom; ++y)
            for (int x = m.area.left; x < m.area.right; ++x)
              wrong += cover[static_cast<size_t>(y - vs.top) * vs.Width() + (x - vs.left)] != 1;
        EXPECT_EQ(wrong, 0);
      }
}

// The real show on each show's canvas with its geometry: the track, the
// train above it and the corner pictures lie inside their monitor in every
// mode, and a spanning show's track row is on every monitor it covers.
TEST(ScreenLayout, TracksAndCornerPicturesStayOnTheirMonitors) {
  const std::vector<std::vector<MonitorArea>> sets = {
      kSideBySide,
      {Monitor(1024, 768, 0, 0, true), Monitor(1280, 1024, 1024, 400)},
      {Monitor(3840, 2160, 0, 0, true), Monitor(1920, 1080, 3840, 540)},
  };
  int spanShows = 0;
  for (const auto& monitors : sets)
    for (int32_t mode : {0, 1, 2}) {
      const ScreenLayout layout = LayoutScreens(monitors, mode, 0);
      for (const ShowPlacement& placement : layout.shows) {
        spanShows += placement.monitors.size() > 1;
        for (uint32_t seed = 1; seed <= 6; ++seed) {
          SCOPED_TRACE(::testing::Message() << "mode " << mode << ", show at " << placement.destination.left << ","
                                            << placement.destination.top << ", seed " << seed);
          Bitmap picture(placement.width, placement.height);
          MemoryCanvas canvas(picture);
          SaverSettings settings;
          settings.PauseDarkness = 0;
          ShowSequence show(canvas, settings, ShowChance(seed), placement.geometry);
          show.Start();
          while (show.Mode() != ShowMode::TrainRun) ASSERT_NE(show.Tick(), 0u) << show.FailureText();
          ASSERT_NE(show.Tick(), 0u) << show.FailureText();  // the run's first step places the pictures

          const int wireRow = show.TrackY() - 123;
          for (const Rect& m : placement.monitors) {
            EXPECT_GE(wireRow, m.top);
            EXPECT_LT(show.TrackY(), m.bottom);
          }
          auto insideOneMonitor = [&](const Rect& r) {
            for (const Rect& m : placement.monitors)
              if (r.left >= m.left && r.right <= m.right && r.top >= m.top && r.bottom <= m.bottom) return true;
            return false;
          };
          EXPECT_TRUE(insideOneMonitor(show.CornerLogoRect()));
          ASSERT_NE(show.PlateNumber(), 0);
          EXPECT_TRUE(insideOneMonitor(show.PlateRect()));
        }
      }
    }
  EXPECT_EQ(spanShows, 3);  // every set spans in mode 1
}

}  // namespace
}  // namespace kv
