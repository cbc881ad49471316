#include "saver/run/CategoryChoice.h"

#include <gtest/gtest.h>

#include <vector>

#include "saver/base/Random.h"
#include "saver/trains/CreateTrain.h"

namespace kv {
namespace {

SaverSettings WithCategories(bool one, bool two, bool three, int32_t trainType) {
  SaverSettings s;
  s.CompanyH0mCH = one;
  s.CompanyH0mD = two;
  s.CompanyLinara = three;
  s.TrainType = trainType;
  return s;
}

std::vector<int> Sequence(const SaverSettings& s, int n, RandomGenerator& random) {
  uint8_t position = 0;
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(ChooseNextCategory(s, position, random));
  return out;
}

TEST(CategoryChoiceTest, FixedOrderCycles) {
  struct Case {
    const char* name;
    bool one, two, three;
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {"all on", true, true, true, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 3, 3, 3, 3, 3, 1, 1}},
      {"only 2", false, true, false, {2, 2, 2, 2}},
      {"2 and 3", false, true, true, {2, 3, 3, 3, 3, 3, 3, 2, 3}},
      {"1 and 3", true, false, true, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 1}},
      {"none on", false, false, false, {3, 3, 3, 3, 3, 3, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t trainType : {1, 3}) {  // 3 is the value when the registry holds none
      RandomGenerator random(17);
      EXPECT_EQ(Sequence(WithCategories(c.one, c.two, c.three, trainType),
                         static_cast<int>(c.expected.size()), random),
                c.expected);
      EXPECT_EQ(random.State(), 17u) << "the fixed order draws no random number";
    }
  }
}

// With categories 1 and 3 on, the position visits every train of those
// categories in table order, then starts again at the first.
TEST(CategoryChoiceTest, FixedOrderPositionRunsThroughTheTrainNumbers) {
  std::vector<int> expected;
  int firstOfThree = 0;
  for (int number = 1; number <= TrainCount(); ++number) {
    const uint8_t category = TrainCategory(number);
    if (category == 1 || category == 3) expected.push_back(number);
    if (category == 3 && firstOfThree == 0) firstOfThree = number;
  }
  ASSERT_GT(expected.size(), 2u);
  ASSERT_NE(expected.size(), static_cast<size_t>(TrainCount())) << "a train of category 2 is skipped";
  expected.push_back(expected[0]);
  expected.push_back(expected[1]);

  const SaverSettings s = WithCategories(true, false, true, 1);
  RandomGenerator random;
  uint8_t position = 0;
  std::vector<int> positions;
  for (size_t i = 0; i < expected.size(); ++i) {
    ChooseNextCategory(s, position, random);
    positions.push_back(position);
  }
  EXPECT_EQ(positions, expected);
  uint8_t none = 0;
  const SaverSettings off = WithCategories(false, false, false, 1);
  ChooseNextCategory(off, none, random);
  EXPECT_EQ(none, firstOfThree);
}

struct Shares {
  double c1, c2, c3;
};

Shares Draw(const SaverSettings& s, int n, RandomGenerator& random) {
  int counts[8] = {};
  uint8_t position = 0;
  for (int i = 0; i < n; ++i) {
    const uint8_t c = ChooseNextCategory(s, position, random);
    EXPECT_GE(c, 1);
    EXPECT_LE(c, 6);
    ++counts[c];
  }
  EXPECT_EQ(position, 0) << "the random order leaves the position alone";
  return {counts[1] / double(n), counts[2] / double(n), counts[3] / double(n)};
}

TEST(CategoryChoiceTest, RandomOrderFollowsTheWeights) {
  RandomGenerator random(20010101);
  constexpr int kDraws = 190000;
  const Shares all = Draw(WithCategories(true, true, true, 0), kDraws, random);
  EXPECT_NEAR(all.c1, 11.0 / 19, 0.005);
  EXPECT_NEAR(all.c2, 2.0 / 19, 0.005);
  EXPECT_NEAR(all.c3, 6.0 / 19, 0.005);

  const Shares oneThree = Draw(WithCategories(true, false, true, 0), kDraws, random);
  EXPECT_NEAR(oneThree.c1, 11.0 / 17, 0.005);
  EXPECT_EQ(oneThree.c2, 0.0);
  EXPECT_NEAR(oneThree.c3, 6.0 / 17, 0.005);

  const Shares onlyTwo = Draw(WithCategories(false, true, false, 0), 1000, random);
  EXPECT_EQ(onlyTwo.c2, 1.0);
}

TEST(CategoryChoiceTest, RandomOrderEdgeSettings) {
  RandomGenerator random(5);
  uint8_t position = 0;
  // No category on: category 3, as in the fixed order.
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(ChooseNextCategory(WithCategories(false, false, false, 0), position, random), 3);

  // A weight beyond the 11 slots of a block must not spill into the
  // neighbouring category's block: both stay at 11 against 11.
  SaverSettings heavy = WithCategories(true, true, false, 0);
  heavy.PriorityH0mCH = 200;
  heavy.PriorityH0mD = 11;
  int ones = 0;
  constexpr int kDraws = 40000;
  for (int i = 0; i < kDraws; ++i) ones += ChooseNextCategory(heavy, position, random) == 1;
  EXPECT_NEAR(ones / double(kDraws), 0.5, 0.01);

  // A switched-on category with weight 0 is never chosen.
  SaverSettings zero = WithCategories(true, true, false, 0);
  zero.PriorityH0mD = 0;
  for (int i = 0; i < 500; ++i) EXPECT_EQ(ChooseNextCategory(zero, position, random), 1);

  // Categories 4 to 6 take part when switched on; 7 never does.
  SaverSettings extra = WithCategories(false, false, false, 0);
  extra.CompanyFO = true;
  extra.CompanyDFB = true;
  for (int i = 0; i < 200; ++i) EXPECT_EQ(ChooseNextCategory(extra, position, random), 6);
}

}  // namespace
}  // namespace kv
