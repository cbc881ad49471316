#include "saver/trains/TrainObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "saver/base/Random.h"

namespace kv {
namespace {

struct GangwaysCase {
  const char* name;
  bool direction;
  bool fixedOrientation;
  // Per vehicle in list order: left, right before joining.
  std::vector<std::pair<uint8_t, uint8_t>> before;
  std::vector<std::pair<uint8_t, uint8_t>> after;
};

TEST(TrainListTest, JoinGangwaysJoinsOnlyFacingEnds) {
  const std::vector<GangwaysCase> cases = {
      {"single coach keeps free ends", true, false, {{1, 1}}, {{1, 1}}},
      {"two coaches rightwards", true, false, {{1, 1}, {1, 1}}, {{2, 1}, {1, 2}}},
      {"two coaches leftwards", false, false, {{1, 1}, {1, 1}}, {{1, 2}, {2, 1}}},
      {"two coaches rightwards fixed", true, true, {{1, 1}, {1, 1}}, {{1, 2}, {2, 1}}},
      // Rightwards the list runs right to left: loco (front) at the right.
      {"coach behind a loco without gangways", true, false, {{0, 0}, {1, 1}}, {{0, 0}, {1, 1}}},
      {"coach between two coaches, rightwards", true, false,
       {{1, 1}, {1, 1}, {1, 1}}, {{2, 1}, {2, 2}, {1, 2}}},
      {"coach between two coaches, leftwards", false, false,
       {{1, 1}, {1, 1}, {1, 1}}, {{1, 2}, {2, 2}, {2, 1}}},
      // Loco with a gangway at its rear only, leftwards: rear is the right end.
      {"one-ended gangway facing a coach", false, false, {{0, 1}, {1, 0}}, {{0, 2}, {2, 0}}},
      {"one-ended gangway facing away", true, false, {{0, 1}, {1, 0}}, {{0, 1}, {1, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTrainList train(c.direction);
    train.FixedOrientation = c.fixedOrientation;
    for (auto [l, r] : c.before) {
      TTrainObject& v = train.AddPlainVehicle(100);
      v.LeftGangway = l;
      v.RightGangway = r;
    }
    train.JoinGangways();
    for (size_t i = 0; i < c.after.size(); ++i) {
      EXPECT_EQ(train.Items(static_cast<int>(i)).LeftGangway, c.after[i].first) << "vehicle " << i;
      EXPECT_EQ(train.Items(static_cast<int>(i)).RightGangway, c.after[i].second) << "vehicle " << i;
    }
  }
}

TEST(TrainListTest, ComputePositionsByDirectionAndOrientation) {
  struct Case {
    bool direction, fixed;
    int32_t first, second;
  };
  for (const Case c : {Case{true, false, 300, 500}, Case{false, false, 1, 301},
                       Case{true, true, 500, 200}, Case{false, true, 1, 301}}) {
    TTrainList train(c.direction);
    train.FixedOrientation = c.fixed;
    train.AddPlainVehicle(1).Width = 300;
    train.AddPlainVehicle(2).Width = 200;
    train.ComputePositions();
    EXPECT_EQ(train.Items(0).Position, c.first) << c.direction << c.fixed;
    EXPECT_EQ(train.Items(1).Position, c.second) << c.direction << c.fixed;
  }
}

TEST(TrainListTest, NewListAndVehicleStartAtTheirInitialValues) {
  TTrainList train(false);
  EXPECT_FALSE(train.Direction);
  EXPECT_FALSE(train.FixedOrientation);
  EXPECT_EQ(train.Year, 1997);
  EXPECT_TRUE(train.TrainNumber.empty());
  EXPECT_EQ(train.Count(), 0);
  TTrainObject& loco = train.AddCatalogueVehicle(10110, 7);
  TTrainObject& coach = train.AddPlainVehicle(10201);
  EXPECT_TRUE(loco.IsCatalogueVehicle);
  EXPECT_EQ(loco.PantographMode, 7);
  EXPECT_FALSE(coach.IsCatalogueVehicle);
  EXPECT_EQ(coach.PantographMode, 0);
  EXPECT_EQ(coach.VehicleNumber, 10201);
  EXPECT_EQ(coach.PictureNumber, 0);
  EXPECT_EQ(coach.DefaultPantographMode, 0);
  EXPECT_FALSE(coach.HasPantographs);
  EXPECT_EQ(coach.Animations.Count(), 0);
  EXPECT_EQ(&train.Items(0), &loco);
  EXPECT_THROW(train.Items(2), std::out_of_range);
}

TEST(TrainListTest, AddRandomSelectionCounts) {
  RandomGenerator random(4711);
  {
    TTrainList train(true);
    const std::vector<int32_t> set = {11, 12, 13, 14};
    train.AddRandomSelection(random, 4, set);
    std::vector<int32_t> got;
    for (int i = 0; i < train.Count(); ++i) got.push_back(train.Items(i).VehicleNumber);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, set);
  }
  {
    TTrainList train(true);
    const std::vector<int32_t> set = {21, 22, 23, 24, 25};
    train.AddRandomSelection(random, 2, set);
    ASSERT_EQ(train.Count(), 2);
    EXPECT_NE(train.Items(0).VehicleNumber, train.Items(1).VehicleNumber);
    for (int i = 0; i < 2; ++i) {
      EXPECT_NE(std::find(set.begin(), set.end(), train.Items(i).VehicleNumber), set.end());
      EXPECT_FALSE(train.Items(i).IsCatalogueVehicle);
    }
  }
  {
    TTrainList train(true);
    const uint32_t state = random.State();
    train.AddRandomSelection(random, 0, std::vector<int32_t>{1, 2, 3});
    EXPECT_EQ(train.Count(), 0);
    EXPECT_EQ(random.State(), state);
  }
  {
    // More asked for than the set holds: the whole set, once each.
    TTrainList train(true);
    train.AddRandomSelection(random, 9, std::vector<int32_t>{5, 5});
    ASSERT_EQ(train.Count(), 2);
    EXPECT_EQ(train.Items(0).VehicleNumber, 5);
    EXPECT_EQ(train.Items(1).VehicleNumber, 5);
  }
}

TEST(TrainListTest, AddRandomSelectionGivesEveryArrangement) {
  RandomGenerator random(99);
  std::vector<std::vector<int32_t>> seen;
  for (int round = 0; round < 600; ++round) {
    TTrainList train(true);
    train.AddRandomSelection(random, 3, std::vector<int32_t>{1, 2, 3});
    std::vector<int32_t> order;
    for (int i = 0; i < train.Count(); ++i) order.push_back(train.Items(i).VehicleNumber);
    if (std::find(seen.begin(), seen.end(), order) == seen.end()) seen.push_back(order);
  }
  EXPECT_EQ(seen.size(), 6u);
}

TEST(TrainListTest, RangeLimitsRaise) {
  RandomGenerator random;
  TTrainList train(true);
  EXPECT_THROW(train.AddPlainVehicle(65536), ModelRangeError);
  EXPECT_THROW(train.AddCatalogueVehicle(-1, 7), ModelRangeError);
  EXPECT_NO_THROW(train.AddPlainVehicle(65535));
  std::vector<int32_t> big(256, 7);
  EXPECT_THROW(train.AddRandomSelection(random, 1, big), ModelRangeError);
  big.resize(255);
  EXPECT_NO_THROW(train.AddRandomSelection(random, 1, big));
  EXPECT_THROW(train.AddRandomSelection(random, 2, std::vector<int32_t>{1, 70000}), ModelRangeError);
  EXPECT_EQ(train.Count(), 2);  // nothing appended by the failing calls
  EXPECT_THROW(RandomOf(random, std::vector<int32_t>{}), ModelRangeError);
  EXPECT_THROW(train.AddRandomPlainVehicle(random, std::vector<int32_t>{}), ModelRangeError);

  TAnimList parts;
  EXPECT_THROW(parts.AddAnimation(random, 10169, 0, 0, 16, 5, 65536), ModelRangeError);
  EXPECT_THROW(parts.AddAnimation(random, 10169, 0, 0, 16, 5, -1), ModelRangeError);
  EXPECT_THROW(parts.AddAnimation(random, 10169, 0, 0, 0, 5, 0), ModelRangeError);
  EXPECT_NO_THROW(parts.AddAnimation(random, 10169, 0, 0, 16, 5, 65535));
  EXPECT_EQ(parts.Count(), 1);
}

TEST(RandomOfTest, SingleNumberDrawsNothing) {
  RandomGenerator random(123);
  const uint32_t state = random.State();
  EXPECT_EQ(RandomOf(random, {42}), 42);
  EXPECT_EQ(random.State(), state);
  const int32_t two = RandomOf(random, {7, 3});
  EXPECT_TRUE(two == 7 || two == 3);
  EXPECT_NE(random.State(), state);
}

TEST(RandomOfTest, EveryElementEquallyLikely) {
  RandomGenerator random(2024);
  int counts[3] = {};
  constexpr int kDraws = 30000;
  for (int i = 0; i < kDraws; ++i) ++counts[RandomOf(random, {0, 1, 2})];
  for (int c : counts) EXPECT_NEAR(c, kDraws / 3, 400);
}

TEST(AnimListTest, NewPartStartsAtARandomFrameWithFullCountdown) {
  RandomGenerator random(7);
  TAnimList parts;
  std::vector<bool> framesSeen(16, false);
  for (int i = 0; i < 400; ++i) {
    TAnimObject& p = parts.AddAnimation(random, 10169, 12, 28, 16, 5, 300);
    ASSERT_LT(p.Frame, 16);
    framesSeen[p.Frame] = true;
    EXPECT_EQ(p.Countdown, 5);
    EXPECT_EQ(p.VehiclePosition, 300);
    EXPECT_EQ(p.FrameRows, 0);
    EXPECT_EQ(p.Strip, nullptr);
    EXPECT_EQ(p.X, 12);
    EXPECT_EQ(p.Top, 28);
  }
  EXPECT_EQ(std::count(framesSeen.begin(), framesSeen.end(), true), 16);
  EXPECT_EQ(parts.AddAnimation(random, 10478, 0, 14, 1, 5, 0).Frame, 0);
}

TEST(TrainListTest, DeleteRemovesOneVehicle) {
  RandomGenerator random;
  TTrainList train(true);
  train.AddPlainVehicle(1).Animations.AddAnimation(random, 10169, 0, 28, 16, 5, 0);
  train.AddPlainVehicle(2);
  train.Delete(0);
  ASSERT_EQ(train.Count(), 1);
  EXPECT_EQ(train.Items(0).VehicleNumber, 2);
  EXPECT_THROW(train.Delete(1), std::out_of_range);
}

}  // namespace
}  // namespace kv
