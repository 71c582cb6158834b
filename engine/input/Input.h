#pragma once

#include "engine/core/Math.h"
#include "engine/input/Touch.h"

namespace horde {

// Static reading of the running engine's TouchScreen for game code. The game is played with one finger and
// reads touch 0.
class Input {
public:
    static int touchCount();
    // 0 <= index < touchCount().
    static Touch GetTouch(int index);
    // The last position reported for the mouse, or applied to finger 0 (so scripted touches move it too).
    static Vec2 mousePosition();
};

}  // namespace horde
