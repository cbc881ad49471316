// The program's one pseudo-random generator.
//
// Every random choice of the show (track row, direction, train, category,
// start frames, fading order) draws from this generator, so a test or the
// headless player can reproduce a whole show from a single seed.
// A linear congruential generator is all the show needs; what matters is
// that it is deterministic and cheap.
#pragma once

#include <cstdint>

namespace kv {

// Sets the generator's state. The saver seeds it from the clock at start-up.
void Randomize(uint32_t seed);

// Seeds from the system clock (milliseconds since the epoch, low 32 bits).
void RandomizeFromClock();

// Seeds from the time of day in milliseconds since midnight (the saver
// window has the show do this before each logo).
void RandomizeFromTimeOfDay();

// A uniform whole number from 0 to n - 1; 0 when n is 0.
uint32_t Random(uint32_t n);

// A uniform real number in [0, 1).
double RandomReal();

// The current state, so that tests can check that nothing was drawn.
uint32_t RandomState();

// Moves the generator on as `count` draws would, without using them: work
// done ahead of its turn can start from the state its turn will find.
void DiscardRandom(uint32_t count);

}  // namespace kv
