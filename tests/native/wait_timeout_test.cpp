#include "saver/run/WaitTimeout.h"

#include <gtest/gtest.h>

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
    if (c.delay > 0) EXPECT_GE(static_cast<Micros>(WaitTimeoutMs(c.delay)) * 1000, std::min<Micros>(c.delay, 0x7FFFFFFELL * 1000));
  }
}

TEST(WaitTimeoutTest, FineOnlyWhenTheClockTicksEveryMillisecond) {
  struct Case {
    uint32_t tick;
    bool fine;
  };
  // Windows' default tick (15.625 ms), a raised one (1 ms, 0.5 ms), and none reported.
  for (const Case& c : {Case{156250, false}, Case{10001, false}, Case{10000, true}, Case{5000, true}, Case{0, false}})
    EXPECT_EQ(WaitTimeoutIsFine(c.tick), c.fine) << c.tick;
}

}  // namespace
}  // namespace kv
