#include "saver/base/Random.h"

#include <chrono>

namespace kv {
namespace {
int64_t MillisecondsSinceEpoch() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

uint32_t ClockSeed() { return static_cast<uint32_t>(MillisecondsSinceEpoch()); }

uint32_t TimeOfDaySeed() { return static_cast<uint32_t>(MillisecondsSinceEpoch() % (24LL * 60 * 60 * 1000)); }

}  // namespace kv
