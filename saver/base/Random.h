// The show's pseudo-random generator, as a small value.
//
// Every random choice of a show (track row, direction, train, category,
// start frames, fading order, logo place) draws from the generator that show
// owns, so a test or the headless player can reproduce a whole show from a
// single seed, and shows side by side never change each other's draws.
// A linear congruential generator is all the show needs; what matters is
// that it is deterministic and cheap.
#pragma once

#include <cstdint>

namespace kv {

class RandomGenerator {
 public:
  explicit RandomGenerator(uint32_t seed = 1) : state_(seed) {}

  // A uniform whole number from 0 to n - 1; 0 when n is 0. One draw.
  uint32_t Random(uint32_t n) {
    Advance();
    return static_cast<uint32_t>((static_cast<uint64_t>(state_) * n) >> 32);
  }
  // A uniform real number in [0, 1). One draw.
  double RandomReal() {
    Advance();
    return state_ / 4294967296.0;
  }
  // Moves on as `count` draws would, without using them: work that comes
  // later in the show can start from the state its turn will find.
  void Discard(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) Advance();
  }
  // The current state, so that tests can check what was drawn.
  uint32_t State() const { return state_; }

  bool operator==(const RandomGenerator&) const = default;

 private:
  void Advance() { state_ = state_ * 134775813u + 1u; }

  uint32_t state_;
};

// A seed from the system clock (milliseconds since the epoch, low 32 bits).
uint32_t ClockSeed();
// A seed from the time of day (milliseconds since midnight).
uint32_t TimeOfDaySeed();

}  // namespace kv
