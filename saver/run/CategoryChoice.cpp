#include "saver/run/CategoryChoice.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "saver/trains/CreateTrain.h"

namespace kv {
namespace {

constexpr int kSlotsPerCategory = 11;
constexpr int kTableCategories = 6;  // category 7 has no block in the table
constexpr uint8_t kFallbackCategory = 3;

// The fixed order runs through the train numbers; each train's category is
// its table row's.
uint8_t CategoryOfPosition(uint8_t position) { return TrainCategory(position); }

uint8_t RandomCategory(const SaverSettings& s, RandomGenerator& random) {
  const std::array<bool, kTableCategories> on = {s.CompanyH0mCH, s.CompanyH0mD, s.CompanyLinara,
                                                 s.CompanyBVZ,   s.CompanyMisox, s.CompanyFO};
  const std::array<uint8_t, kTableCategories> weight = {s.PriorityH0mCH, s.PriorityH0mD,
                                                        s.PriorityLinara, s.PriorityBVZ,
                                                        s.PriorityMisox, s.PriorityFO};
  std::array<uint8_t, size_t{kSlotsPerCategory} * kTableCategories> slots{};
  uint32_t filled = 0;
  for (int k = 0; k < kTableCategories; ++k) {
    if (!on[k]) continue;
    // A block holds 11 slots; a larger weight would spill into the next block.
    const int w = std::min<int>(weight[k], kSlotsPerCategory);
    std::fill_n(slots.begin() + static_cast<ptrdiff_t>(k) * kSlotsPerCategory, w, static_cast<uint8_t>(k + 1));
    filled += static_cast<uint32_t>(w);
  }
  if (filled == 0) return kFallbackCategory;
  uint32_t r = random.Random(filled) + 1;
  for (uint8_t slot : slots) {
    if (slot != 0 && --r == 0) return slot;
  }
  return kFallbackCategory;  // not reached: r never exceeds the filled slots
}

uint8_t FixedOrderCategory(const SaverSettings& s, uint8_t& orderPosition) {
  auto advance = [&orderPosition] {
    orderPosition = orderPosition + 1 > TrainCount() ? 1 : orderPosition + 1;
  };
  const std::array<bool, 4> on = {false, s.CompanyH0mCH, s.CompanyH0mD, s.CompanyLinara};
  advance();
  if (on[1] || on[2] || on[3]) {
    while (!on[CategoryOfPosition(orderPosition)]) advance();
  } else {
    while (CategoryOfPosition(orderPosition) != 3) advance();
  }
  return CategoryOfPosition(orderPosition);
}

}  // namespace

uint8_t ChooseNextCategory(const SaverSettings& s, uint8_t& orderPosition, RandomGenerator& random) {
  if (s.TrainType == 0) return RandomCategory(s, random);
  return FixedOrderCategory(s, orderPosition);
}

}  // namespace kv
