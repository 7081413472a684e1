#pragma once
// How the facade reads script numbers that name kinds, ids and counts.
// Internal to logic/facade.

#include <algorithm>
#include <cmath>

namespace facade {

// A script number as an integer: truncated toward zero, clamped to int; 0
// for NaN and the infinities.
inline int truncated(float number)
{
    if (!std::isfinite(number)) {
        return 0;
    }
    return static_cast<int>(std::clamp(std::trunc(static_cast<double>(number)), -2147483648.0, 2147483647.0));
}

} // namespace facade
