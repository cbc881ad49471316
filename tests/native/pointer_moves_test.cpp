#include "saver/run/PointerMoves.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv {
namespace {

struct Move {
  int x, y;
  Micros at;  // ms
};

// Each case: the pointer's positions in order; the first move that counts
// (its index), or -1 when none does.
TEST(PointerMoves, OnlyAMoveOfTenPixelsWithinASecondCounts) {
  struct Case {
    const char* name;
    std::vector<Move> moves;
    int firstCounting;
  } const cases[] = {
      {"the first position only starts the watch", {{500, 500, 0}}, -1},
      {"a first position far out on a wide desktop", {{3000, 2000, 0}, {3004, 2003, 100}}, -1},
      {"nine pixels across", {{500, 500, 0}, {509, 500, 100}}, -1},
      {"ten pixels across", {{500, 500, 0}, {510, 500, 100}}, 1},
      {"ten pixels up", {{500, 500, 0}, {500, 490, 100}}, 1},
      {"nine each way is no ten on either axis", {{500, 500, 0}, {509, 509, 100}}, -1},
      {"small steps that add up within the second", {{500, 500, 0}, {503, 500, 200}, {506, 500, 400}, {510, 500, 900}}, 3},
      {"a slow drift, five pixels a second",
       {{500, 500, 0}, {505, 500, 1000}, {510, 500, 2000}, {515, 500, 3000}, {520, 500, 4000}},
       -1},
      {"back and forth by a pixel", {{500, 500, 0}, {501, 500, 50}, {500, 500, 100}, {501, 500, 150}}, -1},
      {"a jump after a long rest", {{500, 500, 0}, {530, 500, 9000}}, 1},
      {"a nudge, a rest, then a real move", {{500, 500, 0}, {503, 500, 100}, {505, 500, 5000}, {516, 500, 5400}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PointerMoves watch;
    int first = -1;
    for (size_t i = 0; i < c.moves.size(); ++i)
      if (watch.MovedTo(c.moves[i].x, c.moves[i].y, c.moves[i].at * 1000) && first < 0) first = static_cast<int>(i);
    EXPECT_EQ(first, c.firstCounting);
  }
}

}  // namespace
}  // namespace kv
