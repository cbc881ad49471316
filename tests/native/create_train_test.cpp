#include "saver/trains/CreateTrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <vector>

#include "saver/base/Random.h"
#include "saver/run/CategoryChoice.h"
#include "saver/trains/Catalogue.h"

namespace kv {
namespace {

// Composes train `number` through the fixed order, drawing from the
// chance: its counter is set so that the category's next train is the one
// wanted.
std::unique_ptr<TTrainList> ComposeNumber(ShowChance& chance, int number, bool direction) {
  chance.categoryTrainCounter = PlaceInCategory(number);
  return CreateTrain(chance, TrainCategory(number), direction, true);
}

// The same from a show seeded with `seed`.
std::unique_ptr<TTrainList> ComposeNumber(int number, bool direction, uint32_t seed = 1) {
  ShowChance chance(seed);
  return ComposeNumber(chance, number, direction);
}

std::vector<int32_t> Numbers(const TTrainList& train) {
  std::vector<int32_t> out;
  for (int i = 0; i < train.Count(); ++i) out.push_back(train.Items(i).VehicleNumber);
  return out;
}

// The table numbers its trains 1, 2, 3 and so on, in its own order.
TEST(CreateTrainTest, TheTableNumbersItsTrainsFromOne) {
  ASSERT_GT(TrainCount(), 0);
  std::vector<int> numbers;
  for (const TrainDefinition& d : TrainTable()) numbers.push_back(d.number);
  std::vector<int> expected(static_cast<size_t>(TrainCount()));
  std::iota(expected.begin(), expected.end(), 1);
  EXPECT_EQ(numbers, expected);
}

// The category and the place in it come from the train table's rows: trains
// 1 to 11 are category 1, 12 category 2, 13 to 18 category 3.
TEST(CreateTrainTest, CategoryAndPlaceComeFromTheTable) {
  EXPECT_EQ(TrainCount(), 18);
  for (int number = 1; number <= TrainCount(); ++number) {
    const uint8_t category = number <= 11 ? 1 : number == 12 ? 2 : 3;
    EXPECT_EQ(TrainCategory(number), category) << number;
    EXPECT_EQ(PlaceInCategory(number), number <= 11 ? number - 1 : number == 12 ? 0 : number - 13) << number;
  }
  EXPECT_EQ(TrainCategory(0), 0);
  EXPECT_EQ(TrainCategory(TrainCount() + 1), 0);
}

TEST(CreateTrainTest, CategoryOutsideOneToThreeGivesNoTrain) {
  ShowChance chance(5);
  chance.categoryTrainCounter = 4;
  for (uint8_t category : {0, 4, 7, 255}) EXPECT_EQ(CreateTrain(chance, category, true, false), nullptr);
  EXPECT_EQ(chance.random.State(), 5u);
  EXPECT_EQ(chance.categoryTrainCounter, 4);
}

TEST(CreateTrainTest, EveryTrainHasItsNumberYearAndCategory) {
  for (int n = 1; n <= TrainCount(); ++n) {
    for (bool direction : {true, false}) {
      auto train = ComposeNumber(n, direction);
      ASSERT_NE(train, nullptr);
      EXPECT_EQ(train->TrainNumber, std::to_string(n));
      EXPECT_EQ(train->Year, n >= 6 && n <= 11 ? 2000 : 1997) << n;
      EXPECT_EQ(train->FixedOrientation, n == 18) << n;
      EXPECT_EQ(train->Direction, direction);
      EXPECT_GT(train->Count(), 0) << n;
    }
  }
}

TEST(CreateTrainTest, TrainTwoCoinPutsTheWagonBeforeOrAfterTheLoco) {
  std::set<int> seen;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const uint32_t coin = RandomGenerator(seed).Random(2);  // the definition's first and only draw before mode 6
    auto train = ComposeNumber(2, true, seed);
    ASSERT_EQ(train->Count(), 2);
    const std::vector<int32_t> expected =
        coin == 0 ? std::vector<int32_t>{10630, 10185} : std::vector<int32_t>{10185, 10630};
    EXPECT_EQ(Numbers(*train), expected) << "seed " << seed;
    seen.insert(static_cast<int>(coin));
  }
  EXPECT_EQ(seen.size(), 2u);
}

TEST(CreateTrainTest, TrainSevenHasTheSameWagonThreeTimes) {
  auto train = ComposeNumber(7, false);
  EXPECT_EQ(Numbers(*train), (std::vector<int32_t>{10150, 10641, 10641, 10641}));
  for (int i = 1; i < 4; ++i) EXPECT_FALSE(train->Items(i).IsCatalogueVehicle);
}

TEST(CreateTrainTest, TrainEightFirstModeIsSevenOrThreeEvenly) {
  ShowChance chance(808);
  std::map<int, int> modes;
  constexpr int kTrains = 4000;
  for (int i = 0; i < kTrains; ++i) {
    auto train = ComposeNumber(chance, 8, i % 2 == 0);
    ++modes[train->Items(0).PantographMode];
    EXPECT_EQ(train->Items(1).PantographMode, 7);
  }
  EXPECT_EQ(modes.size(), 2u);
  EXPECT_NEAR(modes[7] / double(kTrains), 0.5, 0.03);
  EXPECT_NEAR(modes[3] / double(kTrains), 0.5, 0.03);
}

TEST(CreateTrainTest, TrainEighteenKeepsListOrderBothWays) {
  for (bool direction : {true, false}) {
    auto train = ComposeNumber(18, direction);
    ASSERT_EQ(Numbers(*train), (std::vector<int32_t>{30201, 30202}));
    EXPECT_EQ(train->LeftToRightOrder(), (std::vector<int>{0, 1}));
    // The inner ends of the unit face each other whichever way it runs.
    EXPECT_EQ(train->Items(0).LeftGangway, 0);
    EXPECT_EQ(train->Items(0).RightGangway, 2);
    EXPECT_EQ(train->Items(1).LeftGangway, 2);
    EXPECT_EQ(train->Items(1).RightGangway, 0);
    train->Items(0).Width = 360;
    train->Items(1).Width = 300;
    train->ComputePositions();
    EXPECT_EQ(train->Items(0).Position, direction ? 660 : 1);
    EXPECT_EQ(train->Items(1).Position, direction ? 300 : 361);
  }
}

TEST(CreateTrainTest, MirrorVehicleRunsLeftwardsOnly) {
  auto right = ComposeNumber(4, true);
  const TTrainObject& r = right->Items(0);
  EXPECT_EQ(r.VehicleNumber, 10470);
  EXPECT_EQ(r.PictureNumber, 10470);
  EXPECT_EQ(r.DefaultPantographMode, 4);
  ASSERT_EQ(r.Animations.Count(), 1);
  EXPECT_EQ(r.Animations.Items(0).StripPicture, 10479);
  EXPECT_EQ(r.Animations.Items(0).X, 50);

  auto left = ComposeNumber(4, false);
  const TTrainObject& l = left->Items(0);
  EXPECT_EQ(l.VehicleNumber, 10490);
  EXPECT_EQ(l.PictureNumber, 10490);
  EXPECT_EQ(l.DefaultPantographMode, 5);
  ASSERT_EQ(l.Animations.Count(), 1);
  EXPECT_EQ(l.Animations.Items(0).StripPicture, 10499);
  EXPECT_EQ(l.Animations.Items(0).X, 70);
}

TEST(CreateTrainTest, GroupAndYearRulesOfTheRealData) {
  // Trains 1 (1997) and 10 (2000) name the same group.
  auto t1 = ComposeNumber(1, true);
  EXPECT_EQ(t1->Items(0).VehicleNumber, 10310);
  EXPECT_EQ(t1->Items(0).PantographBase, 8910);
  EXPECT_EQ(t1->Items(0).PantographOffset, 40);
  auto t10 = ComposeNumber(10, true);
  EXPECT_EQ(t10->Items(0).VehicleNumber, 10320);
  EXPECT_EQ(t10->Items(0).PictureNumber, 10320);
  // The same vehicle named directly in a 2000 train has the later pantographs.
  auto t8 = ComposeNumber(8, true);
  EXPECT_EQ(t8->Items(0).VehicleNumber, 10310);
  EXPECT_EQ(t8->Items(0).PantographBase, 10940);
  EXPECT_EQ(t8->Items(0).PantographOffset, 30);
  // Both railcars share one animation set, kept under a list of numbers.
  for (const TTrainList* t : {t1.get(), t10.get(), t8.get()}) {
    ASSERT_EQ(t->Items(0).Animations.Count(), 2);
    EXPECT_EQ(t->Items(0).Animations.Items(0).StripPicture, 20278);
    EXPECT_EQ(t->Items(0).Animations.Items(1).StripPicture, 20279);
  }
  // Picture year rule with two candidates in train 6.
  ShowChance chance(66);
  std::set<int32_t> pictures;
  for (int i = 0; i < 60; ++i) pictures.insert(ComposeNumber(chance, 6, true)->Items(0).PictureNumber);
  EXPECT_EQ(pictures, (std::set<int32_t>{10130, 10131}));
}

TEST(CreateTrainTest, LookupCompletesCatalogueVehicles) {
  // Second pantograph pair and mode 3 on train 11.
  auto t11 = ComposeNumber(11, true);
  const TTrainObject& unit = t11->Items(0);
  EXPECT_TRUE(unit.HasPantographs);
  EXPECT_EQ(unit.PantographMode, 3);
  EXPECT_EQ(unit.PantographBase, 10940);
  EXPECT_EQ(unit.SecondPantographBase, 8910);
  EXPECT_EQ(unit.DefaultPantographMode, 1);
  // Default mode 6 and an animation set kept under a number (train 2).
  auto t2 = ComposeNumber(2, true);
  for (int i = 0; i < t2->Count(); ++i) {
    const TTrainObject& v = t2->Items(i);
    if (v.IsCatalogueVehicle) {
      EXPECT_EQ(v.DefaultPantographMode, 6);
      EXPECT_EQ(v.Animations.Count(), 2);
    } else {
      EXPECT_EQ(v.PictureNumber, 10630);
      EXPECT_FALSE(v.HasPantographs);
      EXPECT_EQ(v.Animations.Count(), 0);
    }
  }
  // Animation set kept under a range (train 5).
  auto t5 = ComposeNumber(5, false);
  ASSERT_EQ(t5->Items(0).Animations.Count(), 2);
  EXPECT_EQ(t5->Items(0).Animations.Items(0).StripPicture, 10169);
  EXPECT_EQ(t5->Items(0).Animations.Items(0).FrameCount, 16);
  EXPECT_EQ(t5->Items(0).Animations.Items(0).Period, 5);
  EXPECT_EQ(t5->Items(0).Animations.Items(0).VehiclePosition, 0);
}

TEST(CreateTrainTest, GangwaysOfRealTrains) {
  // Train 9 rightwards: picture order is the reverse of the list; the
  // railcar's one gangway (left end) faces the coaches.
  ShowChance chance(909);
  for (int round = 0; round < 10; ++round) {
    for (bool direction : {true, false}) {
      auto t9 = ComposeNumber(chance, 9, direction);
      ASSERT_EQ(t9->Count(), 6);
      const TTrainObject& railcar = t9->Items(0);
      EXPECT_EQ(railcar.LeftGangway, direction ? 2 : 1);
      EXPECT_EQ(railcar.RightGangway, 0);
      const std::vector<int> order = t9->LeftToRightOrder();
      // Facing gangways are joined on both sides; an end facing a cab or a
      // vehicle without gangways is not.
      int joins = 0;
      for (size_t k = 0; k + 1 < order.size(); ++k) {
        const TTrainObject& a = t9->Items(order[k]);
        const TTrainObject& b = t9->Items(order[k + 1]);
        if (a.RightGangway != 0 && b.LeftGangway != 0) {
          EXPECT_EQ(a.RightGangway, 2);
          EXPECT_EQ(b.LeftGangway, 2);
          ++joins;
        } else {
          EXPECT_NE(a.RightGangway, 2);
          EXPECT_NE(b.LeftGangway, 2);
        }
      }
      EXPECT_GE(joins, 3);
      // The outermost ends of the train are never joined.
      EXPECT_NE(t9->Items(order.front()).LeftGangway, 2);
      EXPECT_NE(t9->Items(order.back()).RightGangway, 2);
    }
  }
  // Train 12's baggage van has a gangway at its left end only.
  for (int round = 0; round < 10; ++round) {
    auto t12 = ComposeNumber(chance, 12, true);
    for (int i = 0; i < t12->Count(); ++i) {
      const TTrainObject& v = t12->Items(i);
      if (v.VehicleNumber == 12203) {
        EXPECT_EQ(v.RightGangway, 0);
      }
      if (v.VehicleNumber == 12204 || v.VehicleNumber == 12100) {
        EXPECT_EQ(v.LeftGangway, 0);
        EXPECT_EQ(v.RightGangway, 0);
      }
    }
  }
}

TEST(CreateTrainTest, PlainAnimationsDependOnDirection) {
  auto right = ComposeNumber(12, true);
  auto left = ComposeNumber(12, false);
  ASSERT_EQ(right->Items(0).VehicleNumber, 12100);
  ASSERT_EQ(right->Items(0).Animations.Count(), 2);
  EXPECT_EQ(right->Items(0).Animations.Items(0).StripPicture, 10475);
  EXPECT_EQ(right->Items(0).Animations.Items(1).StripPicture, 10477);
  ASSERT_EQ(left->Items(0).Animations.Count(), 1);
  EXPECT_EQ(left->Items(0).Animations.Items(0).StripPicture, 10476);
  EXPECT_EQ(left->Items(0).Animations.Items(0).Period, 20);
}

TEST(CreateTrainTest, TrainSixCoinAndRandomMember) {
  std::set<std::vector<int32_t>> shapes;
  std::set<int32_t> thirdMembers;
  ShowChance chance(606);
  for (int i = 0; i < 200; ++i) {
    auto t6 = ComposeNumber(chance, 6, true);
    ASSERT_EQ(t6->Count(), 6);
    std::vector<int32_t> shape;  // 1 for panorama coaches, 2 for the others
    for (int k = 1; k < 6; ++k) {
      const int32_t n = t6->Items(k).VehicleNumber;
      shape.push_back(n <= 10222 ? 1 : 2);
      if (n == 10233 || n == 10234) thirdMembers.insert(n);
    }
    shapes.insert(shape);
    std::vector<int32_t> numbers = Numbers(*t6);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 10233) +
                  std::count(numbers.begin(), numbers.end(), 10234),
              1);
  }
  EXPECT_EQ(shapes, (std::set<std::vector<int32_t>>{{1, 1, 2, 2, 2}, {2, 2, 2, 1, 1}}));
  EXPECT_EQ(thirdMembers, (std::set<int32_t>{10233, 10234}));
}

// The category cycle and the train counter of one chance run through the
// table together; a second show with a chance of its own does the same
// whatever the first has composed, and a chance handed on goes on where it
// stood.
TEST(CreateTrainTest, FixedOrderOfEachChance) {
  SaverSettings settings;  // all three categories on, TrainType 3
  auto compose = [&](ShowChance& chance, int trains) {
    std::vector<std::string> numbers;
    for (int i = 0; i < trains; ++i) {
      const uint8_t category = ChooseNextCategory(settings, chance.orderPosition, chance.random);
      numbers.push_back(CreateTrain(chance, category, i % 2 == 0, settings.TrainType != 0)->TrainNumber);
    }
    return numbers;
  };
  const std::vector<std::string> all = {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9", "10",
                                        "11", "12", "13", "14", "15", "16", "17", "18", "1"};
  ShowChance first(7, 0), second(7, 1);
  EXPECT_EQ(compose(first, 3), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(compose(second, 19), all);
  ShowChance handedOn = first;
  EXPECT_EQ(compose(handedOn, 3), (std::vector<std::string>{"4", "5", "6"}));
}

TEST(CreateTrainTest, CounterResetsAfterTheLastTrainOfEachCategory) {
  ShowChance chance(3);
  for (int number : {11, 12, 18}) {
    ComposeNumber(chance, number, true);
    EXPECT_EQ(chance.categoryTrainCounter, 0) << number;
  }
  ComposeNumber(chance, 17, true);
  EXPECT_EQ(chance.categoryTrainCounter, 5);
  // In the random order only trains 11, 12 and 18 touch the counter.
  for (int i = 0; i < 200; ++i) {
    chance.categoryTrainCounter = 4;
    const std::string number = CreateTrain(chance, i % 2 == 0 ? 1 : 3, true, false)->TrainNumber;
    EXPECT_EQ(chance.categoryTrainCounter, number == "11" || number == "18" ? 0 : 4) << number;
  }
  chance.categoryTrainCounter = 4;
  CreateTrain(chance, 2, true, false);
  EXPECT_EQ(chance.categoryTrainCounter, 0);
}

TEST(CreateTrainTest, RandomOrderTrainShares) {
  SaverSettings settings;
  settings.TrainType = 0;
  ShowChance chance(1919);
  std::map<std::string, int> counts;
  constexpr int kTrains = 190000;
  uint8_t position = 0;
  for (int i = 0; i < kTrains; ++i)
    ++counts[CreateTrain(chance, ChooseNextCategory(settings, position, chance.random), true, false)->TrainNumber];
  ASSERT_EQ(counts.size(), 18u);
  for (const auto& [number, count] : counts) {
    const double expected = number == "12" ? 2.0 / 19 : 1.0 / 19;
    EXPECT_NEAR(count / double(kTrains), expected, 0.003) << "train " << number;
  }
}

TEST(CreateTrainTest, FailingDefinitionGivesTheEmptyTrain) {
  const Catalogue& catalogue = VehicleCatalogue();
  const std::vector<TrainDefinition> failing = {
      {.number = 3, .category = 1, .year = 2000, .steps = {Loco(10110, 7), OneOf({})}},
      {.number = 4, .category = 1, .fixedOrientation = true, .steps = {Car(70000)}},
      {.number = 5, .category = 1, .steps = {Select(1, std::vector<int32_t>(256, 10201))}},
  };
  for (const TrainDefinition& d : failing) {
    for (bool direction : {true, false}) {
      ShowChance chance;
      chance.categoryTrainCounter = 2;
      auto train = ComposeTrain(chance, d, direction, catalogue);
      ASSERT_NE(train, nullptr);
      EXPECT_EQ(train->Count(), 0);
      EXPECT_TRUE(train->TrainNumber.empty());
      EXPECT_EQ(train->Year, 1997);
      EXPECT_FALSE(train->FixedOrientation);
      EXPECT_EQ(train->Direction, direction);
    }
  }
}

TEST(CreateTrainTest, ResolveGroupByYear) {
  const VehicleGroup group = {
      .group = 500,
      .conditions = {{.years = {1990, 1998}, .candidates = {501}},
                     {.years = {1995, 2005}, .candidates = {502, 503, 503}}},
      .defaults = {504, 505}};
  RandomGenerator random(44);
  EXPECT_EQ(ResolveGroup(random, group, 1997), 501);  // first matching condition; one candidate, no draw
  EXPECT_EQ(random.State(), 44u);
  std::map<int32_t, int> counts;
  constexpr int kDraws = 30000;
  for (int i = 0; i < kDraws; ++i) ++counts[ResolveGroup(random, group, 2000)];
  EXPECT_EQ(counts.size(), 2u);
  EXPECT_NEAR(counts[503] / double(kDraws), 2.0 / 3, 0.015);  // a repeated candidate weighs double
  std::set<int32_t> outside;
  for (int i = 0; i < 100; ++i) outside.insert(ResolveGroup(random, group, 1980));
  EXPECT_EQ(outside, (std::set<int32_t>{504, 505}));
  VehicleGroup empty;
  empty.group = 600;
  EXPECT_THROW(ResolveGroup(random, empty, 1997), ModelRangeError);
}

TEST(CreateTrainTest, LookupWithoutEntryKeepsTheVehicleNumberAsPicture) {
  Catalogue catalogue;
  catalogue.mirrors = {{.vehicle = 40, .mirror = 41}};
  TTrainList left(false);
  TTrainObject& v = left.AddCatalogueVehicle(40, 7);
  v.LeftGangway = 1;  // kept: only an entry's gangways overwrite
  RandomGenerator random;
  LookupVehicle(random, v, left, catalogue);
  // The mirror number replaces the vehicle, the picture stays the original
  // number when the mirror has no entry of its own.
  EXPECT_EQ(v.VehicleNumber, 41);
  EXPECT_EQ(v.PictureNumber, 40);
  EXPECT_EQ(v.DefaultPantographMode, 1);
  EXPECT_FALSE(v.HasPantographs);
  EXPECT_EQ(v.LeftGangway, 1);
}

}  // namespace
}  // namespace kv
