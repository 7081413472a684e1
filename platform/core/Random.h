#pragma once
// The game's one pseudo-random generator: values 0..32767 from the classic
// linear congruential generator, seed 1 at start and never seeded by the
// engine itself. Scripts reseed it through math.randomseed. Main thread only.

#include <cstdint>

constexpr int kEngineRandMax = 32767;

int engineRand();
void engineSeed(uint32_t seed);
