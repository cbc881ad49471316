#include "saver/base/Random.h"

#include <chrono>

namespace kv {
namespace {
uint32_t g_state = 1;

void Advance() { g_state = g_state * 134775813u + 1u; }
}  // namespace

void Randomize(uint32_t seed) { g_state = seed; }

void RandomizeFromClock() {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  Randomize(static_cast<uint32_t>(ms));
}

void RandomizeFromTimeOfDay() {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  Randomize(static_cast<uint32_t>(ms % (24LL * 60 * 60 * 1000)));
}

uint32_t Random(uint32_t n) {
  Advance();
  return static_cast<uint32_t>((static_cast<uint64_t>(g_state) * n) >> 32);
}

double RandomReal() {
  Advance();
  return g_state / 4294967296.0;
}

uint32_t RandomState() { return g_state; }

void DiscardRandom(uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) Advance();
}

}  // namespace kv
