// Frames, steps, pace and CPU load of the last second: the --fps line of
// the X11 program and of the Wayland client.
#pragma once

#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "saver/run/StepPacer.h"

namespace kv {

class FrameMeter {
 public:
  explicit FrameMeter(Micros now) { Reset(now, 0); }

  void CountFrame() { ++frames_; }
  void CountSteps(int steps) { steps_ += steps; }
  bool Due(Micros now) const { return now >= start_ + 1000000; }
  Micros NextReport() const { return start_ + 1000000; }

  // The line for the last period; starts the next one.
  std::string Report(Micros now, Micros showTime) {
    const double seconds = (now - start_) / 1e6;
    const Micros cpu = CpuMicros();
    char line[160];
    std::snprintf(line, sizeof(line), "FPS: %5.1f  steps/s: %6.1f  pace: %4.2f  load: %4.1f%%", frames_ / seconds,
                  steps_ / seconds, (showTime - showTimeAtStart_) / 1e6 / seconds,
                  100.0 * (cpu - cpuAtStart_) / 1e6 / seconds);
    Reset(now, showTime);
    return line;
  }

 private:
  static Micros CpuMicros() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * Micros{1000000} + usage.ru_utime.tv_usec +
           usage.ru_stime.tv_usec;
  }
  void Reset(Micros now, Micros showTime) {
    start_ = now;
    showTimeAtStart_ = showTime;
    cpuAtStart_ = CpuMicros();
    frames_ = steps_ = 0;
  }

  Micros start_ = 0, showTimeAtStart_ = 0, cpuAtStart_ = 0;
  long frames_ = 0, steps_ = 0;
};

}  // namespace kv
