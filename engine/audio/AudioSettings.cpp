/*
 * Turns a distance into a loudness and reports settings whose far distance is below the near one.
 */
#include "engine/audio/AudioSettings.h"

#include <fmt/format.h>

#include <cmath>

namespace horde {

float AudioSettings::DistanceGain(float distance) const {
    if (!(distance > nearDistance)) return 1.0f;
    if (distance >= farDistance) return farVolume;
    // The returns above keep the divisor positive, even for equal limits. With the defaults,
    // distance 50 gives t = 0.5 and gain 0.55.
    const float t = (distance - nearDistance) / (farDistance - nearDistance);
    return 1.0f + (farVolume - 1.0f) * t;
}

std::optional<std::string> AudioSettings::Validate(const AudioSettings& settings) {
    if (settings.farDistance < settings.nearDistance)
        return fmt::format("expected farDistance >= nearDistance ({}), got {}", settings.nearDistance,
                           settings.farDistance);
    return std::nullopt;
}

}  // namespace horde
