/*
 * Sums the active effects and up to two music loops into mono output, one sample at a time. Play
 * and PlayMusic set up slots that start at level 0, and Mix moves each level by a fixed step per
 * sample, so fades run on samples mixed and not on wall time. VoiceSample empties a slot when its
 * sound or its release ends. Nothing here locks, so calls must not overlap with Mix.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace horde {

Mixer::Mixer(Options options) : _options(options) {
    _options.voices = std::max(1, _options.voices);
    _options.sampleRate = std::max(1, _options.sampleRate);
    // Room for each playing voice to be displaced once while it fades out.
    _voices.resize(static_cast<size_t>(_options.voices) * 2);
    const float rate = static_cast<float>(_options.sampleRate);
    // At 44100 Hz, 0.004 s is 176.4 samples, a step of about 0.0057. A fade time of 0 gives step
    // 1: full level in one sample.
    _fadeStep = _options.fadeSeconds > 0 ? 1.0f / (_options.fadeSeconds * rate) : 1.0f;
    _musicFadeStep = _options.musicFadeSeconds > 0 ? 1.0f / (_options.musicFadeSeconds * rate) : 1.0f;
}

bool Mixer::Play(std::span<const float> samples, float gain, float pitch) {
    // The negated tests also turn away NaN. Pitch must be above 0 because VoiceSample divides by
    // it and advances by it.
    if (samples.empty() || !(gain > 0) || !(pitch > 0)) return false;
    int playing = 0;
    Voice* oldest = nullptr;
    Voice* free = nullptr;
    Voice* oldestReleasing = nullptr;
    for (Voice& v : _voices) {
        if (!v.active()) {
            if (!free) free = &v;
            continue;
        }
        if (v.releasing) {
            if (!oldestReleasing || v.started < oldestReleasing->started) oldestReleasing = &v;
            continue;
        }
        ++playing;
        if (!oldest || v.started < oldest->started) oldest = &v;
    }
    // Releasing voices are not counted, so with 12 voices the 13th sound starts in a spare slot
    // while the oldest fades.
    if (playing >= _options.voices && oldest) oldest->releasing = true;
    // Every slot busy: the one already farthest into its fade-out is cut.
    if (!free) free = oldestReleasing ? oldestReleasing : oldest;
    *free = Voice{samples, 0.0, pitch, gain, 0.0f, false, ++_started};
    return true;
}

void Mixer::PlayMusic(std::span<const float> loop, float gain) {
    if (_music.samples.size() > 0 && _music.level > 0) _fadingMusic = _music;
    _fadingMusic.target = 0;
    // An empty loop gets target 0, so playing one only fades out the current music.
    _music = MusicVoice{loop, 0, gain, 0.0f, loop.empty() ? 0.0f : 1.0f};
}

void Mixer::StopMusic() {
    _music.target = 0;
}

int Mixer::SoundingVoices() const {
    return static_cast<int>(
        std::count_if(_voices.begin(), _voices.end(), [](const Voice& v) { return v.active(); }));
}

float Mixer::VoiceSample(Voice& v) {
    const size_t n = v.samples.size();
    const size_t i = static_cast<size_t>(v.position);
    if (i >= n) {
        v = Voice{};
        return 0.0f;
    }
    const float frac = static_cast<float>(v.position - static_cast<double>(i));
    const float a = v.samples[i];
    const float b = i + 1 < n ? v.samples[i + 1] : 0.0f;
    // The sound's own end fades too, in case its last samples are not silent.
    const double left = static_cast<double>(n - i) / v.pitch;
    // The remaining output samples depend on pitch: 100 source samples at pitch 2 last 50, which
    // at step 0.0057 gives a tail of about 0.28.
    const float tail = std::min(1.0f, static_cast<float>(left) * _fadeStep);
    if (v.releasing) {
        v.level -= _fadeStep;
        if (v.level <= 0) {
            v = Voice{};
            return 0.0f;
        }
    } else if (v.level < 1.0f) {
        v.level = std::min(1.0f, v.level + _fadeStep);
    }
    const float out = (a + (b - a) * frac) * v.gain * v.level * tail;
    v.position += v.pitch;
    return out;
}

void Mixer::Mix(std::span<float> out) {
    for (float& sample : out) {
        float sum = 0.0f;
        for (Voice& v : _voices)
            if (v.active()) sum += VoiceSample(v);
        for (MusicVoice* m : {&_music, &_fadingMusic}) {
            if (m->samples.empty()) continue;
            if (m->level < m->target)
                m->level = std::min(m->target, m->level + _musicFadeStep);
            else if (m->level > m->target)
                m->level = std::max(m->target, m->level - _musicFadeStep);
            // Tested after the level has moved, so a new loop, which starts at 0, is not cleared
            // here.
            if (m->level <= 0 && m->target <= 0) {
                *m = MusicVoice{};
                continue;
            }
            sum += m->samples[m->position] * m->gain * m->level;
            if (++m->position >= m->samples.size()) m->position = 0;
        }
        sample = std::clamp(sum * _options.masterVolume, -1.0f, 1.0f);
    }
    _mixed += out.size();
}

}  // namespace horde
