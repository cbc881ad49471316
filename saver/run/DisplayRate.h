// Which refresh rate the frames follow, from what the system can tell.
//
// A display's exact rate is a fraction: many panels run at 59.94 Hz
// (60000/1001), which an integer rate rounds to 60, and frames on a 60 Hz
// grid then beat against the display (a repeated or skipped frame every
// 17 s). The sources, best first: the compositor's own rate and the time of
// its last vertical blank; the exact rate of the display path the window is
// on; the display mode's whole-number rate; and 60 Hz when nothing answers.
//
// The platform asks the system; the choice is here, so that every
// combination of answers can be tried without that system.
#pragma once

#include <cstdint>
#include <optional>

#include "saver/run/FrameGrid.h"
#include "saver/run/StepPacer.h"

namespace kv {

enum class RateSource { Compositor, DisplayPath, DisplayMode, Default };

// What the system answered; a source that did not answer stays empty.
struct DisplayRateAnswers {
  std::optional<RefreshRate> compositor;     // while composition is on
  std::optional<Micros> compositorVBlank;    // on the MonotonicMicros clock
  std::optional<RefreshRate> displayPath;    // the exact rate of the window's display path
  uint32_t displayModeHertz = 0;             // 0 and 1 stand for "the hardware's default"
};

struct DisplayTiming {
  RefreshRate rate;
  RateSource source = RateSource::Default;
  std::optional<Micros> vblank;  // only with the compositor's rate
};

// Rates outside this range are taken for a wrong answer and the next source
// is asked. The chosen rate comes reduced (MakeRefreshRate).
constexpr uint32_t kLowestRefreshHertz = 20;
constexpr uint32_t kHighestRefreshHertz = 1000;

DisplayTiming ChooseDisplayTiming(const DisplayRateAnswers& answers);

const char* RateSourceName(RateSource source);

}  // namespace kv
