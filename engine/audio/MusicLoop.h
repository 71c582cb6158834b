#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/audio/SoundEffect.h"

namespace horde {

// A short tune that repeats (a settings record, content/settings/sounds/*.json), generated when the game
// starts: a melody and a bass line on a grid of equal steps. Notes are MIDI numbers (60 is middle C, 69 the
// A at 440 Hz); -1 is a rest. The loop lasts as many steps as the longer line; the shorter repeats within it.
struct MusicLoop {
    // Beats per minute, and grid steps per beat (2: eighth notes).
    float tempo = 100.0f;
    int stepsPerBeat = 2;
    std::vector<int> melody;
    std::vector<int> bass;
    Waveform melodyWaveform = Waveform::Triangle;
    Waveform bassWaveform = Waveform::Sine;
    // Loudness of each line, 0..1.
    float melodyVolume = 0.3f;
    float bassVolume = 0.3f;
    // Share of a step a note sounds before it has faded out (0..1), so repeated notes stay apart.
    float noteLength = 0.8f;

    // A loop longer than this is refused: the whole loop is kept in memory.
    static constexpr float kMaxSeconds = 60.0f;
    // The notes a phone speaker can carry without the top ones passing the mixing rate's limit.
    static constexpr int kLowestNote = 12;
    static constexpr int kHighestNote = 108;

    static std::optional<std::string> Validate(const MusicLoop& loop);
    // Seconds one pass of the loop takes.
    float Seconds() const;
};

}  // namespace horde
