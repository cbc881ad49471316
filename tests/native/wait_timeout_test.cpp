#include "saver/run/WaitTimeout.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kv {
namespace {

TEST(WaitTimeoutTest, RoundsUpToWholeMillisecondsAndNeverWakesEarly) {
  struct Case {
    Micros delay;
    uint32_t ms;
  };
  for (const Case& c : {Case{-5000, 0}, Case{0, 0}, Case{1, 1}, Case{999, 1}, Case{1000, 1}, Case{1001, 2},
                        Case{16667, 17}, Case{INT64_MAX / 2, 0x7FFFFFFE}}) {
    EXPECT_EQ(WaitTimeoutMs(c.delay), c.ms) << c.delay;
    if (c.delay > 0) {
      EXPECT_GE(static_cast<Micros>(WaitTimeoutMs(c.delay)) * 1000, std::min<Micros>(c.delay, 0x7FFFFFFELL * 1000));
    }
  }
}

// Another program's raised clock never counts: since Windows 10 2004 it
// does not reach this process, so nothing here asks for it.
TEST(WaitTimeoutTest, HighResolutionTimerOnWindowsTimeoutOnlyOnWineOrAClockRaisedHere) {
  struct Case {
    const char* what;
    WaitSystem system;
    bool timerMade;
    bool wantsTimer;
    WaitMethod method;
    bool raiseClock;
  };
  constexpr auto kTimer = WaitMethod::HighResolutionTimer;
  constexpr auto kTimeout = WaitMethod::Timeout;
  const Case cases[] = {
      {"Windows 11 23H2", {false, 22631}, true, true, kTimer, false},
      {"Windows 10 2004, per-process clocks", {false, 19041}, true, true, kTimer, false},
      {"Windows 10 1803, the first with the timer", {false, 17134}, true, true, kTimer, false},
      {"Windows 10 1709: its own raised clock", {false, 16299}, false, false, kTimeout, true},
      {"Windows 7", {false, 7601}, false, false, kTimeout, true},
      {"build unknown", {false, 0}, false, false, kTimeout, true},
      {"a later build that refuses the timer", {false, 19045}, false, true, kTimeout, true},
      {"Wine, whatever build it reports", {true, 19045}, false, false, kTimeout, false},
      {"Wine reporting an old build", {true, 7601}, false, false, kTimeout, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WantsHighResolutionTimer(c.system), c.wantsTimer);
    const WaitPlan plan = PlanFrameWait(c.system, c.timerMade);
    EXPECT_EQ(plan.method, c.method);
    EXPECT_EQ(plan.raiseClock, c.raiseClock);
  }
  // A timer made where it was not asked for is not used.
  EXPECT_EQ(PlanFrameWait({true, 22631}, true).method, kTimeout);
  EXPECT_EQ(PlanFrameWait({false, 16299}, true).method, kTimeout);
}

}  // namespace
}  // namespace kv
