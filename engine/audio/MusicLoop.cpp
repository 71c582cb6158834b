/*
 * Works out how long a loop lasts and reports the first rule a loop breaks, or nullopt when none
 * of the checks fails.
 */
#include "engine/audio/MusicLoop.h"

#include <algorithm>

#include <fmt/format.h>

namespace horde {

float MusicLoop::Seconds() const {
    // With 16 melody steps, 8 bass steps, tempo 100 and 2 steps per beat, this is 16 * 60 / 200 =
    // 4.8 s.
    const size_t steps = std::max(melody.size(), bass.size());
    return static_cast<float>(steps) * 60.0f / (tempo * static_cast<float>(stepsPerBeat));
}

std::optional<std::string> MusicLoop::Validate(const MusicLoop& loop) {
    if (loop.melody.empty() && loop.bass.empty()) return "expected at least one note in melody or bass";
    for (const std::vector<int>* line : {&loop.melody, &loop.bass})
        for (int note : *line)
            if (note != -1 && note < kLowestNote)
                return fmt::format("expected notes from {} to {}, or -1 for a rest, got {}", kLowestNote,
                                   kHighestNote, note);
    if (loop.Seconds() > kMaxSeconds)
        return fmt::format("expected a loop of at most {} s, got {} s", kMaxSeconds, loop.Seconds());
    return std::nullopt;
}

}  // namespace horde
