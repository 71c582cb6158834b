#pragma once

#include <optional>
#include <string>

namespace horde {

// How the mixer plays everything (a settings record, content/settings/Audio.json).
struct AudioSettings {
    // Effects sounding at once; a new one past the limit fades out the oldest.
    int voices = 12;
    // Seconds of the fade at each start and stop of an effect, so that no cut clicks.
    float fadeSeconds = 0.004f;
    // Seconds within which one effect does not start again: a burst of the same event in one frame (coins
    // landing together) would otherwise add up to one loud, clipped sound.
    float repeatSeconds = 0.03f;
    // Seconds the music takes to fade in and out when it starts or stops.
    float musicFadeSeconds = 0.3f;
    // Loudness of everything, and of the music within it (0..1).
    float masterVolume = 0.8f;
    float musicVolume = 0.35f;
    // World units from the camera: an event within `nearDistance` plays at full loudness; farther away it
    // fades evenly with the distance down to `farVolume` at `farDistance`, and stays there beyond.
    float nearDistance = 20.0f;
    float farDistance = 80.0f;
    float farVolume = 0.1f;

    // The loudness (0..1) of a world event `distance` world units from the camera.
    float DistanceGain(float distance) const;

    static std::optional<std::string> Validate(const AudioSettings& settings);
};

}  // namespace horde
