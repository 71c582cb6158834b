#pragma once

#include <vector>

#include "engine/audio/MusicLoop.h"
#include "engine/audio/SoundEffect.h"

namespace horde {

// Generates the samples of effects and music loops: mono, -1..1, at `sampleRate` samples per second. The
// same settings give the same samples on every run and machine (the noise comes from a fixed seed).
class Synth {
public:
    Synth() = delete;

    static std::vector<float> Effect(const SoundEffect& effect, int sampleRate);
    // One pass of the loop; its end joins its start without a click, as every note has faded by then.
    static std::vector<float> Music(const MusicLoop& loop, int sampleRate);

    // The frequency of a MIDI note, in Hz (69 is 440 Hz).
    static float NoteHz(int note);
};

}  // namespace horde
