/*
 * Advances one global 32-bit seed; seed 1 yields 41 first.
 */
#include "platform/core/Random.h"

namespace {
uint32_t gSeed = 1;
}

int engineRand()
{
    gSeed = gSeed * 214013u + 2531011u;
    return static_cast<int>((gSeed >> 16) & 0x7fffu);
}

void engineSeed(uint32_t seed) { gSeed = seed; }
