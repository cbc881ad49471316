#include "saver/run/DisplayRate.h"

namespace kv {
namespace {

bool Plausible(const RefreshRate& rate) {
  if (rate.numerator == 0 || rate.denominator == 0) return false;
  const uint64_t n = rate.numerator, d = rate.denominator;
  return n >= kLowestRefreshHertz * d && n <= kHighestRefreshHertz * d;
}

}  // namespace

DisplayTiming ChooseDisplayTiming(const DisplayRateAnswers& answers) {
  DisplayTiming timing;
  if (answers.compositor && Plausible(*answers.compositor)) {
    timing.rate = MakeRefreshRate(answers.compositor->numerator, answers.compositor->denominator);
    timing.source = RateSource::Compositor;
    timing.vblank = answers.compositorVBlank;
    return timing;
  }
  if (answers.displayPath && Plausible(*answers.displayPath)) {
    timing.rate = MakeRefreshRate(answers.displayPath->numerator, answers.displayPath->denominator);
    timing.source = RateSource::DisplayPath;
    return timing;
  }
  const RefreshRate mode{answers.displayModeHertz, 1};
  if (Plausible(mode)) {
    timing.rate = MakeRefreshRate(mode.numerator, 1);
    timing.source = RateSource::DisplayMode;
    return timing;
  }
  return timing;
}

const char* RateSourceName(RateSource source) {
  switch (source) {
    case RateSource::Compositor: return "compositor";
    case RateSource::DisplayPath: return "display-path";
    case RateSource::DisplayMode: return "display-mode";
    case RateSource::Default: return "default";
  }
  return "default";
}

}  // namespace kv
