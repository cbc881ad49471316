// Where one show's random choices come from: its own generator and its own
// place in the fixed train order.
//
// Each show of a screen layout (one per monitor, by default) owns one, so
// that one show's draws never change another's and each runs the fixed
// order 1, 2, 3 ... by itself. Show 0 of a session seeded with N draws
// exactly what a lone show seeded with N draws; every other show a sequence
// of its own, from the same N.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "saver/base/Random.h"

namespace kv {

struct ShowChance {
  // Show `show` of a session seeded with `seed`.
  explicit ShowChance(uint32_t seed = 1, size_t show = 0);

  // Starts the generator again from `seed`, as this show's own (the saver
  // places each logo anew from the time of day); the fixed order goes on.
  void Reseed(uint32_t seed) { random = RandomGenerator(seed + seedOffset); }

  RandomGenerator random;
  // The fixed order's place: the train number whose category came last in
  // the cycle through the train table (0 at the start; the show's category
  // choice moves it) ...
  uint8_t orderPosition = 0;
  // ... and the place within its category of the train last composed: 0 at
  // the start; the last train of each category sets it back to 0.
  uint8_t categoryTrainCounter = 0;
  // What this show adds to every seed: 0 for show 0.
  uint32_t seedOffset = 0;
};

// One chance for each of `count` shows of a session seeded with `seed`:
// show i goes on with carried[i] where there is one (the shows of the
// layout before), the others start afresh.
std::vector<ShowChance> SessionChances(uint32_t seed, size_t count, std::vector<ShowChance> carried = {});

}  // namespace kv
