#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace horde {

// Mixes effects and one music loop into mono samples (-1..1). Holds at most `voices` effects at once: one
// more fades out the oldest. Every effect fades in and out over `fadeSeconds` (a sound that starts or is cut
// mid-wave would click), and plays at its own speed (`pitch` 1.1 is 10% higher and shorter). Nothing is
// allocated once it is made. The samples it plays belong to the caller and must outlive the mixer's use.
class Mixer {
public:
    struct Options {
        int sampleRate = 44100;
        int voices = 12;
        float fadeSeconds = 0.004f;
        float musicFadeSeconds = 0.3f;
        float masterVolume = 1.0f;
    };

    explicit Mixer(Options options);

    // False when `samples` is empty or `gain` is not above 0 (nothing to hear).
    bool Play(std::span<const float> samples, float gain, float pitch);
    // The loop starts over from its beginning, fading in; a loop already playing fades out meanwhile.
    void PlayMusic(std::span<const float> loop, float gain);
    void StopMusic();
    bool MusicPlaying() const { return _music.samples.size() > 0 && _music.target > 0; }

    // Adds nothing to `out`: overwrites it with the next samples.
    void Mix(std::span<float> out);

    // Samples mixed since the mixer was made: the mixer's clock.
    uint64_t MixedSamples() const { return _mixed; }
    // Effects sounding, those fading out after being displaced included.
    int SoundingVoices() const;
    const Options& options() const { return _options; }

private:
    struct Voice {
        std::span<const float> samples;
        double position = 0;  // in samples of `samples`
        float pitch = 1;
        float gain = 0;
        float level = 0;         // the fade: 0 silent .. 1 full
        bool releasing = false;  // fading out for good
        uint64_t started = 0;    // order of starting, to find the oldest
        bool active() const { return !samples.empty(); }
    };
    struct MusicVoice {
        std::span<const float> samples;
        size_t position = 0;
        float gain = 0;
        float level = 0;
        float target = 0;  // where `level` is heading: 1 playing, 0 stopping
    };

    float VoiceSample(Voice& voice);

    Options _options;
    std::vector<Voice> _voices;  // `voices` playing plus as many fading out
    MusicVoice _music;
    MusicVoice _fadingMusic;  // the loop a new one replaced, on its way out
    float _fadeStep = 1;      // level change per sample
    float _musicFadeStep = 1;
    uint64_t _started = 0;
    uint64_t _mixed = 0;
};

}  // namespace horde
