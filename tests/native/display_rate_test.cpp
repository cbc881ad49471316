#include "saver/run/DisplayRate.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(DisplayRate, BestSourceThatGivesAPlausibleRate) {
  const RefreshRate ntsc{60000, 1001}, r144{144000, 1000}, zero{0, 0}, tooFast{5000, 1};
  const RefreshRate r144Reduced{144, 1};
  struct Case {
    const char* what;
    DisplayRateAnswers answers;
    RefreshRate rate;
    RateSource source;
    bool vblank;
  };
  const Case cases[] = {
      {"compositor answers", {ntsc, 123456, r144, 60}, ntsc, RateSource::Compositor, true},
      {"compositor without vblank", {r144, std::nullopt, ntsc, 60}, r144Reduced, RateSource::Compositor, false},
      {"compositor off, display path", {std::nullopt, std::nullopt, ntsc, 60}, ntsc, RateSource::DisplayPath, false},
      {"compositor says 0/0", {zero, 99, r144, 60}, r144Reduced, RateSource::DisplayPath, false},
      {"compositor says 5000 Hz", {tooFast, 99, std::nullopt, 75}, RefreshRate{75, 1}, RateSource::DisplayMode, false},
      {"only the whole-number mode", {std::nullopt, std::nullopt, std::nullopt, 75}, RefreshRate{75, 1},
       RateSource::DisplayMode, false},
      {"display path 0/1, mode 144", {std::nullopt, std::nullopt, RefreshRate{0, 1}, 144}, RefreshRate{144, 1},
       RateSource::DisplayMode, false},
      {"mode 1 means the hardware default", {std::nullopt, std::nullopt, std::nullopt, 1}, RefreshRate{60, 1},
       RateSource::Default, false},
      {"nothing answers", {}, RefreshRate{60, 1}, RateSource::Default, false},
      // Slow displays are displays: a 30 Hz television mode or a 23.976 Hz
      // film mode gets frames at its own rate, not 60 Hz ones; below 20 Hz
      // an answer is taken for a wrong one.
      {"compositor at 30 Hz", {RefreshRate{30, 1}, 99, ntsc, 60}, RefreshRate{30, 1}, RateSource::Compositor, true},
      {"display path at 23.976 Hz", {std::nullopt, std::nullopt, RefreshRate{24000, 1001}, 60},
       RefreshRate{24000, 1001}, RateSource::DisplayPath, false},
      {"compositor says 19 Hz", {RefreshRate{19, 1}, 99, ntsc, 60}, ntsc, RateSource::DisplayPath, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DisplayTiming timing = ChooseDisplayTiming(c.answers);
    EXPECT_EQ(timing.rate.numerator, c.rate.numerator);
    EXPECT_EQ(timing.rate.denominator, c.rate.denominator);
    EXPECT_EQ(timing.source, c.source);
    EXPECT_EQ(timing.vblank.has_value(), c.vblank);
    if (c.vblank) {
      EXPECT_EQ(*timing.vblank, *c.answers.compositorVBlank);
    }
  }
}

}  // namespace
}  // namespace kv
