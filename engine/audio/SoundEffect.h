#pragma once

#include <optional>
#include <string>

namespace horde {

enum class Waveform {
    Square = 0,
    Sawtooth = 1,
    Sine = 2,
    Noise = 3,
    Triangle = 4,
};

// One short effect as a few synthesizer settings (a settings record, content/settings/sounds/*.json): the
// sound is generated from them when the game starts, so no recorded sample ships. A tone starts at
// `frequency`, slides, may jump once (arpeggio), wobbles (vibrato) and is shaped by a three-stage envelope.
struct SoundEffect {
    Waveform waveform = Waveform::Square;
    // Hz at the start.
    float frequency = 440.0f;
    // Octaves per second, up when positive; a slide that falls below `minFrequency` ends the sound there.
    float frequencySlide = 0.0f;
    // Hz; 0 lets a falling slide run to the end of the envelope.
    float minFrequency = 0.0f;
    // The square wave's high share of each period, 0.5 is even.
    float duty = 0.5f;
    // Change of `duty` per second.
    float dutySlide = 0.0f;
    // The vibrato's depth as a share of the frequency, and its rate in Hz.
    float vibratoDepth = 0.0f;
    float vibratoSpeed = 0.0f;
    // After `arpeggioTime` seconds the frequency is multiplied by `arpeggioFactor` (1: no jump).
    float arpeggioFactor = 1.0f;
    float arpeggioTime = 0.0f;
    // Seconds of the envelope: rise to full, hold, fall to silence. All three at 0 is a silent effect.
    float attack = 0.0f;
    float sustain = 0.1f;
    float decay = 0.2f;
    // Extra loudness at the start of the hold, fading to none by its end (0..1).
    float punch = 0.0f;
    // Hz of a one-pole low-pass filter; 0 leaves the sound unfiltered.
    float lowPass = 0.0f;
    // Loudness of the effect, 0..1.
    float volume = 0.5f;
    // Each play is pitched up or down by up to this share at random (0.05: +-5%).
    float pitchVariation = 0.0f;

    // The longest stage of the envelope, in seconds, and so the longest sound.
    static constexpr float kMaxStageSeconds = 2.0f;
    static constexpr float kMaxSeconds = 3 * kMaxStageSeconds;
    // Hz: beyond the range a phone speaker plays and a person hears; the upper end also keeps the tone under
    // the mixing rate's limit.
    static constexpr double kMinHz = 20.0;
    static constexpr double kMaxHz = 12000.0;
};

}  // namespace horde
