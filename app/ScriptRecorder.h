#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/ScenarioScript.h"

namespace horde {

// Writes what the game saw of the finger, frame by frame, as a scenario script that plays the same touches
// back: `down`, `move` and `up` for each change and `frames N` for the frames in between. The run and the
// replay must step by the same time (the headless 1/60 s) and start from the same seed and saved progress.
class ScriptRecorder {
public:
    // The finger as the game saw it in the frame just played: nullopt for none down (a finger lifted this
    // frame counts as none). Points are design pixels; a point off the screen is kept at its edge.
    void Frame(const std::optional<TouchSample>& finger);
    // The script so far, with a first comment saying how to replay it.
    std::string Text(std::uint64_t seed) const;
    std::uint64_t frames() const { return _frames; }

private:
    void FlushIdle();

    std::string _body;
    std::optional<TouchSample> _last;
    std::uint64_t _idle = 0;  // frames since the last command that change nothing
    std::uint64_t _frames = 0;
};

}  // namespace horde
