#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioSettings.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/MusicLoop.h"
#include "engine/audio/SoundEffect.h"
#include "engine/core/Random.h"

namespace horde {

// The generated sounds of a run with the mixer that plays them, by record name. Made once at start-up when
// there is a device to play on; its pitch draws come from a stream of its own, so that sound never changes
// what the game draws.
class SoundBank {
public:
    static constexpr int kSampleRate = 44100;

    explicit SoundBank(const AudioSettings& settings, uint64_t pitchSeed = 1);
    // A bank of the loaded content's effects and music: GenerateSoundBank (engine/content).

    void AddEffect(const std::string& name, const SoundEffect& effect);
    void AddMusic(const std::string& name, const MusicLoop& loop);

    // False for an unknown name, or an effect that started less than `repeatSeconds` ago. `gain` scales the
    // effect's own loudness (the distance's share).
    bool PlayEffect(std::string_view name, float gain);
    bool PlayMusic(std::string_view name);
    void StopMusic() { _mixer.StopMusic(); }

    Mixer& mixer() { return _mixer; }
    const AudioSettings& settings() const { return _settings; }
    // The generated samples of an effect or loop; empty for an unknown name.
    std::span<const float> Samples(std::string_view name) const;

private:
    struct Effect {
        std::vector<float> samples;
        float pitchVariation = 0;
        std::optional<uint64_t> lastStart;  // on the mixer's clock
    };
    AudioSettings _settings;
    Mixer _mixer;
    Random _pitch;
    std::map<std::string, Effect, std::less<>> _effects;
    std::map<std::string, std::vector<float>, std::less<>> _music;
};

}  // namespace horde
