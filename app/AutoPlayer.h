#pragma once

#include <optional>
#include <string>

#include "app/ScenarioScript.h"

namespace horde {

// The bot of --autoplay: presses whatever button moves the game on (start, tap to play, continue, restart)
// and otherwise steers the joystick straight ahead, toward the finish line. It plays through the touch screen
// only, like a player.
class AutoPlayer {
public:
    // One frame's finger, or nullopt for no finger down. `find` returns the screen centre of a named button
    // that a tap would click now.
    std::optional<TouchSample> Step(const ScriptPlayer::Resolver& find);

private:
    enum class Phase { Idle, TapDown, TapUp, Steering };
    Phase _phase = Phase::Idle;
    TouchSample _tap{};
    int _steerFrames = 0;
};

}  // namespace horde
