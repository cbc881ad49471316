#include "saver/trains/ShowChance.h"

#include <algorithm>

namespace kv {
namespace {
// Seeds of neighbouring shows lie this far apart (an odd number: the
// generator's states then differ in their low bits too).
constexpr uint32_t kShowSeedStep = 0x9E3779B9u;
}  // namespace

ShowChance::ShowChance(uint32_t seed, size_t show) : seedOffset(static_cast<uint32_t>(show) * kShowSeedStep) {
  Reseed(seed);
}

std::vector<ShowChance> SessionChances(uint32_t seed, size_t count, std::vector<ShowChance> carried) {
  carried.resize(std::min(carried.size(), count));
  for (size_t i = carried.size(); i < count; ++i) carried.emplace_back(seed, i);
  return carried;
}

}  // namespace kv
