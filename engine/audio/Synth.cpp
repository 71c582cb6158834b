/*
 * Turns settings into sample buffers. Both generators advance a phase by frequency / rate per
 * sample, read the waveform at that phase and shape it with a level over time. Effect recomputes
 * its frequency for every sample and filters the result; Music adds two lines of fixed-pitch notes
 * into one buffer. Noise state is local to each call, so the order in which sounds are generated
 * does not change them.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace horde {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// The noise source: a fixed seed, so a sound is the same on every start.
struct NoiseSource {
    uint32_t state = 0x9E3779B9u;
    float Next() {
        // From a nonzero state these shifts never reach 0, where the sequence would stick.
        // Dividing by 2^31 and subtracting 1 maps the state to -1..1.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// One period of the waveform at `phase` (0..1).
float Wave(Waveform waveform, float phase, float duty, float& noiseHold, NoiseSource& noise, bool newPeriod) {
    switch (waveform) {
        case Waveform::Square:
            return phase < duty ? 1.0f : -1.0f;
        case Waveform::Sawtooth:
            return 2.0f * phase - 1.0f;
        case Waveform::Sine:
            return std::sin(kTwoPi * phase);
        case Waveform::Triangle:
            // Rises from -1 at phase 0 to 1 at 0.5, then falls back to -1.
            return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
        case Waveform::Noise:
            // A new random level every half period, so the noise's pitch follows the frequency.
            if (newPeriod) noiseHold = noise.Next();
            return noiseHold;
    }
    return 0.0f;
}

// The envelope's level at `t` seconds.
float Envelope(const SoundEffect& e, float t) {
    // A stage of length 0 fails its comparison and is skipped, so it is never divided by. With
    // attack 0, sustain 0.1 and decay 0.2, t = 0.2 is halfway through the decay and gives 0.5.
    if (t < e.attack) return t / e.attack;
    t -= e.attack;
    if (t < e.sustain) return 1.0f + e.punch * (1.0f - t / e.sustain);
    t -= e.sustain;
    if (t < e.decay) return 1.0f - t / e.decay;
    return 0.0f;
}

}  // namespace

float Synth::NoteHz(int note) {
    // Twelve notes double the frequency: 81 gives 880 Hz, 57 gives 220 Hz.
    return 440.0f * std::exp2(static_cast<float>(note - 69) / 12.0f);
}

std::vector<float> Synth::Effect(const SoundEffect& e, int sampleRate) {
    const float rate = static_cast<float>(sampleRate);
    const float seconds = std::clamp(e.attack + e.sustain + e.decay, 0.0f, SoundEffect::kMaxSeconds);
    const size_t count = static_cast<size_t>(seconds * rate);
    std::vector<float> out;
    out.reserve(count);
    NoiseSource noise;
    float phase = 0.0f;
    float noiseHold = noise.Next();
    float filtered = 0.0f;
    // A one-pole low-pass: the share of the new sample taken each step.
    const float alpha =
        e.lowPass > 0 ? 1.0f - std::exp(-kTwoPi * std::min(e.lowPass, rate * 0.45f) / rate) : 1.0f;
    const float nyquist = rate * 0.45f;
    for (size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / rate;
        float hz = e.frequency * std::exp2(e.frequencySlide * t);
        if (e.arpeggioTime > 0 && t >= e.arpeggioTime) hz *= e.arpeggioFactor;
        // Checked before the vibrato, so a wobble cannot end the sound. From 400 Hz at -1 octave
        // per second with a minimum of 200, it ends just past 1 s.
        if (e.minFrequency > 0 && hz < e.minFrequency) break;
        if (e.vibratoDepth > 0) hz *= 1.0f + e.vibratoDepth * std::sin(kTwoPi * e.vibratoSpeed * t);
        hz = std::clamp(hz, 1.0f, nyquist);
        // Kept off 0 and 1, where the square wave would become a constant level.
        const float duty = std::clamp(e.duty + e.dutySlide * t, 0.05f, 0.95f);
        // The noise changes level twice a period.
        const float step = hz / rate;
        // Compared before the phase wraps, so crossing 1 counts as well as crossing 0.5: from 0.48
        // a step of 0.05 moves the doubled phase from 0.96 to 1.06, a new half.
        const bool newHalf = std::floor((phase + step) * 2.0f) != std::floor(phase * 2.0f);
        phase += step;
        if (phase >= 1.0f) phase -= std::floor(phase);
        const float raw = Wave(e.waveform, phase, duty, noiseHold, noise, newHalf);
        filtered += alpha * (raw - filtered);
        // The envelope comes after the filter, so its fall to silence is not smeared. Punch can
        // lift the level to 2, hence the clamp.
        out.push_back(std::clamp(filtered * Envelope(e, t) * e.volume, -1.0f, 1.0f));
    }
    return out;
}

std::vector<float> Synth::Music(const MusicLoop& loop, int sampleRate) {
    const float rate = static_cast<float>(sampleRate);
    const size_t steps = std::max(loop.melody.size(), loop.bass.size());
    const float stepSeconds = 60.0f / (loop.tempo * static_cast<float>(loop.stepsPerBeat));
    // Tempo 100 with 2 steps per beat gives 0.3 s, or 13230 samples at 44100 Hz. Whole samples per
    // step keep both lines on the same grid.
    const size_t stepSamples = std::max<size_t>(1, static_cast<size_t>(stepSeconds * rate));
    std::vector<float> out(steps * stepSamples, 0.0f);
    // Each note rises over a few milliseconds and falls to silence within its share of the step.
    const size_t noteSamples = std::max<size_t>(2, static_cast<size_t>(loop.noteLength * stepSamples));
    // With noteSamples at least 2, the rise is at least 1 and shorter than the note, so neither
    // division in the level below is by 0. A note of 10584 samples rises over 221.
    const size_t rise = std::min<size_t>(noteSamples / 2, static_cast<size_t>(0.005f * rate) + 1);
    NoiseSource noise;
    float noiseHold = 0.0f;
    auto addLine = [&](const std::vector<int>& notes, Waveform waveform, float volume) {
        if (notes.empty()) return;
        for (size_t s = 0; s < steps; ++s) {
            // The shorter line wraps: 8 bass notes play twice under 16 melody notes.
            const int note = notes[s % notes.size()];
            if (note < 0) continue;
            const float step = Synth::NoteHz(note) / rate;
            float phase = 0.0f;
            const size_t start = s * stepSamples;
            for (size_t i = 0; i < noteSamples && start + i < out.size(); ++i) {
                const bool newHalf = std::floor((phase + step) * 2.0f) != std::floor(phase * 2.0f);
                phase += step;
                if (phase >= 1.0f) phase -= std::floor(phase);
                const float level =
                    i < rise ? static_cast<float>(i) / static_cast<float>(rise)
                             : 1.0f - static_cast<float>(i - rise) / static_cast<float>(noteSamples - rise);
                out[start + i] += volume * level * Wave(waveform, phase, 0.5f, noiseHold, noise, newHalf);
            }
        }
    };
    addLine(loop.melody, loop.melodyWaveform, loop.melodyVolume);
    addLine(loop.bass, loop.bassWaveform, loop.bassVolume);
    // Clamped only after both lines are in, since it is their sum that must fit the range.
    for (float& v : out) v = std::clamp(v, -1.0f, 1.0f);
    return out;
}

}  // namespace horde
