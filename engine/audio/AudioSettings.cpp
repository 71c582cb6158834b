#include "engine/audio/AudioSettings.h"

#include <fmt/format.h>

#include <cmath>

namespace horde {

void AudioSettings::Describe(Fields<AudioSettings>& f) {
    f.Field("voices", &AudioSettings::voices, FieldOptions::Between(1, 64))
        .Field("fadeSeconds", &AudioSettings::fadeSeconds, FieldOptions::Between(0, 0.1))
        .Field("repeatSeconds", &AudioSettings::repeatSeconds, FieldOptions::Between(0, 1))
        .Field("musicFadeSeconds", &AudioSettings::musicFadeSeconds, FieldOptions::Between(0, 5))
        .Field("masterVolume", &AudioSettings::masterVolume, FieldOptions::Between(0, 1))
        .Field("musicVolume", &AudioSettings::musicVolume, FieldOptions::Between(0, 1))
        .Field("nearDistance", &AudioSettings::nearDistance, FieldOptions::Between(0.1, 10000))
        .Field("farDistance", &AudioSettings::farDistance, FieldOptions::Between(0.1, 10000))
        .Field("farVolume", &AudioSettings::farVolume, FieldOptions::Between(0, 1));
}

float AudioSettings::DistanceGain(float distance) const {
    if (!(distance > nearDistance)) return 1.0f;
    if (distance >= farDistance) return farVolume;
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
