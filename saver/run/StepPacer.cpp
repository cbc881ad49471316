#include "saver/run/StepPacer.h"

#include <chrono>

namespace kv {

Micros MonotonicMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace kv
