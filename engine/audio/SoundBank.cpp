/*
 * Generates samples when a sound is added and keeps them by name, so that playing one is only a
 * lookup and a call to the mixer. The mixer holds spans into the stored vectors. Adding other
 * names leaves those in place, but adding a name again replaces its samples, so it must not be
 * sounding then.
 */
#include "engine/audio/SoundBank.h"

#include "engine/audio/Synth.h"

namespace horde {

SoundBank::SoundBank(const AudioSettings& settings, uint64_t pitchSeed)
    : _settings(settings),
      _mixer(Mixer::Options{.sampleRate = kSampleRate,
                            .voices = settings.voices,
                            .fadeSeconds = settings.fadeSeconds,
                            .musicFadeSeconds = settings.musicFadeSeconds,
                            .masterVolume = settings.masterVolume}),
      _pitch(pitchSeed) {}

void SoundBank::AddEffect(const std::string& name, const SoundEffect& effect) {
    _effects[name] = Effect{Synth::Effect(effect, kSampleRate), effect.pitchVariation, std::nullopt};
}

void SoundBank::AddMusic(const std::string& name, const MusicLoop& loop) {
    _music[name] = Synth::Music(loop, kSampleRate);
}

bool SoundBank::PlayEffect(std::string_view name, float gain) {
    auto it = _effects.find(name);
    if (it == _effects.end()) return false;
    const uint64_t now = _mixer.MixedSamples();
    const auto repeat = static_cast<uint64_t>(_settings.repeatSeconds * static_cast<float>(kSampleRate));
    // The clock advances only in Mix, so with a repeat time above 0 a second start between two Mix
    // calls is refused.
    if (it->second.lastStart && now - *it->second.lastStart < repeat) return false;
    it->second.lastStart = now;
    const float variation = it->second.pitchVariation;
    // An effect without variation makes no draw and leaves the random stream where it was.
    const float pitch = variation > 0 ? 1.0f + _pitch.Range(-variation, variation) : 1.0f;
    return _mixer.Play(it->second.samples, gain, pitch);
}

bool SoundBank::PlayMusic(std::string_view name) {
    auto it = _music.find(name);
    if (it == _music.end()) return false;
    _mixer.PlayMusic(it->second, _settings.musicVolume);
    return true;
}

std::span<const float> SoundBank::Samples(std::string_view name) const {
    if (auto it = _effects.find(name); it != _effects.end()) return it->second.samples;
    if (auto it = _music.find(name); it != _music.end()) return it->second;
    return {};
}

}  // namespace horde
