#include "particles/EmitterDraws.h"

#include "platform/core/Log.h"

#include <cmath>

namespace emitter {

namespace {

constexpr double kMostRecords = 16777216.0; // far beyond any pool

bool saidNoInterval = false;

uint32_t byteOf(float c)
{
    if (c >= 1.0f)
        return 255;
    if (c <= 0.0f)
        return 0;
    return static_cast<uint32_t>(c * 255.0f + 0.5f);
}

} // namespace

unsigned requestedCount(int perBurst, float secondsBetweenBursts, const ValueError& life)
{
    if (!(secondsBetweenBursts > 0.0f)) {
        if (!saidNoInterval)
            debugLog("An emitter with no time between its bursts asks for one burst of particles\n");
        saidNoInterval = true;
        return perBurst > 0 ? static_cast<unsigned>(perBurst) : 0u;
    }
    const double n = std::trunc(static_cast<double>(perBurst) / static_cast<double>(secondsBetweenBursts) *
                                (static_cast<double>(life.value) + static_cast<double>(life.error))) +
                     1.0;
    if (!(n > 0.0))
        return 0;
    return static_cast<unsigned>(n < kMostRecords ? n : kMostRecords);
}

Vector4 variedColour(const Vector4& now, const Vector4& atZero, uint32_t initColour)
{
    const uint32_t change = byteOf(now.w - atZero.w) << 24 | byteOf(now.x - atZero.x) << 16 |
                            byteOf(now.y - atZero.y) << 8 | byteOf(now.z - atZero.z);
    const uint32_t sum = change + initColour; // a channel past 255 carries on purpose
    return {channel(sum, 2), channel(sum, 1), channel(sum, 0), 0.0f};
}

} // namespace emitter
