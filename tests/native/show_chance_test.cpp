#include "saver/trains/ShowChance.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace kv {
namespace {

std::vector<uint32_t> Draws(RandomGenerator random, int n) {
  std::vector<uint32_t> draws;
  for (int i = 0; i < n; ++i) draws.push_back(random.Random(1000000));
  return draws;
}

// Show 0 of a session draws what a lone generator of the session's seed
// draws; every other show a sequence of its own, also after a reseed with
// the same seed; a reseed keeps the show's place in the fixed order.
TEST(ShowChanceTest, EachShowOfASessionDrawsItsOwnSequence) {
  for (uint32_t seed : {0u, 1u, 11u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(seed);
    const std::vector<ShowChance> shows = SessionChances(seed, 4);
    ASSERT_EQ(shows.size(), 4u);
    EXPECT_EQ(shows[0].random, RandomGenerator(seed));
    std::set<std::vector<uint32_t>> sequences;
    for (const ShowChance& show : shows) {
      sequences.insert(Draws(show.random, 8));
      EXPECT_EQ(show.orderPosition, 0);
      EXPECT_EQ(show.categoryTrainCounter, 0);
    }
    EXPECT_EQ(sequences.size(), 4u);

    std::set<std::vector<uint32_t>> reseeded;
    for (ShowChance show : shows) {
      show.categoryTrainCounter = 3;
      show.Reseed(42);
      EXPECT_EQ(show.categoryTrainCounter, 3);
      reseeded.insert(Draws(show.random, 8));
    }
    EXPECT_EQ(reseeded.size(), 4u);
    ShowChance first = shows[0];
    first.Reseed(42);
    EXPECT_EQ(first.random, RandomGenerator(42));
  }
}

// The shows of a new layout go on with the chances handed on; shows the old
// layout did not have start as that session's.
TEST(ShowChanceTest, ChancesHandedOnComeFirst) {
  std::vector<ShowChance> carried = SessionChances(5, 2);
  carried[0].categoryTrainCounter = 7;
  carried[1].random.Random(10);
  const std::vector<ShowChance> more = SessionChances(5, 3, carried);
  ASSERT_EQ(more.size(), 3u);
  EXPECT_EQ(more[0].categoryTrainCounter, 7);
  EXPECT_EQ(more[1].random, carried[1].random);
  EXPECT_EQ(more[2].random, ShowChance(5, 2).random);
  const std::vector<ShowChance> fewer = SessionChances(5, 1, carried);
  ASSERT_EQ(fewer.size(), 1u);
  EXPECT_EQ(fewer[0].categoryTrainCounter, 7);
}

}  // namespace
}  // namespace kv
