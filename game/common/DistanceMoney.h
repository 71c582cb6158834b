#pragma once

#include <climits>
#include <cmath>

namespace horde {

// The money a level's end pays for the distance covered: the kill money scaled by the progress, in single
// precision, truncated toward zero (35 x 0.93 = 32.55 -> 32). Negative when the progress is. A progress that
// is not a number pays 0, and amounts beyond the int range stop at its ends (a plain conversion would be
// undefined).
inline int DistanceMoney(float completePercent, int moneyForKills) {
    const float scaled = static_cast<float>(moneyForKills) * completePercent;
    if (std::isnan(scaled)) return 0;
    if (scaled >= 2147483520.0f) return INT_MAX;  // the largest float below 2^31
    if (scaled <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(scaled);
}

}  // namespace horde
