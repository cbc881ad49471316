#include "saver/run/StepPacer.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

constexpr Micros kMs = 1000;

// Wakes up every `period` for `duration` and counts the steps that ran, for
// a show that asks for a step every `interval` ms.
int StepsOnTimer(uint32_t interval, Micros period, Micros duration) {
  StepPacer pacer;
  pacer.Start(0, interval);
  int steps = 0;
  for (Micros now = 0; now <= duration; now += period)
    steps += pacer.RunDue(now, [&] { return interval; });
  return steps;
}

TEST(StepPacer, KeepsThePaceOnCoarseTimers) {
  // A 10 s run: exact 1 ms timer, 10 ms timer, the 15.625 ms default clock of
  // Windows 10, a 60 Hz frame.
  for (uint32_t interval : {1u, 3u, 6u, 51u})
    for (Micros period : {Micros{1000}, Micros{10000}, Micros{15625}, Micros{16667}}) {
      SCOPED_TRACE(::testing::Message() << "interval " << interval << " ms, wake every " << period << " us");
      const Micros duration = 10'000 * kMs;
      const double expected = static_cast<double>(duration) / (interval * kMs);
      EXPECT_NEAR(StepsOnTimer(interval, period, duration), expected, expected * 0.01 + 1);
    }
}

TEST(StepPacer, DropsTheBacklogAfterAStall) {
  StepPacer pacer;
  pacer.Start(0, 1);
  int steps = 0;
  auto step = [&] { ++steps; return 1u; };
  pacer.RunDue(16 * kMs, step);
  EXPECT_EQ(steps, 16);
  // Two seconds without a wake-up: one bounded burst, then the normal pace.
  steps = 0;
  EXPECT_EQ(pacer.RunDue(2016 * kMs, step), StepPacer::kMaxStepsPerWake);
  EXPECT_EQ(pacer.RunDue(2016 * kMs, step), 0);
  EXPECT_EQ(pacer.TimeUntilNext(2016 * kMs), 1 * kMs);
  steps = 0;
  pacer.RunDue(2032 * kMs, step);
  EXPECT_EQ(steps, 16);
}

TEST(StepPacer, LongPausesAndStop) {
  StepPacer pacer;
  pacer.Start(0, 10'001);  // a ten-second dark pause
  int steps = 0;
  EXPECT_EQ(pacer.RunDue(10'000 * kMs, [&] { ++steps; return 5u; }), 0);
  EXPECT_EQ(pacer.TimeUntilNext(10'000 * kMs), 1 * kMs);
  // The pause ends, the next phase asks for 5 ms steps, the third step stops the show.
  EXPECT_EQ(pacer.RunDue(10'020 * kMs, [&] { return ++steps == 3 ? 0u : 5u; }), 3);
  EXPECT_TRUE(pacer.Stopped());
  EXPECT_EQ(pacer.RunDue(20'000 * kMs, [&] { ++steps; return 5u; }), 0);
  EXPECT_EQ(steps, 3);

  StepPacer stopped;
  stopped.Start(0, 0);
  EXPECT_TRUE(stopped.Stopped());
}

TEST(StepPacer, MonotonicClockDoesNotGoBack) {
  const Micros a = MonotonicMicros();
  const Micros b = MonotonicMicros();
  EXPECT_LE(a, b);
}

}  // namespace
}  // namespace kv
