#pragma once

#include "engine/core/Math.h"

namespace horde {

enum class TouchPhase {
    Began,       // the finger went down this frame
    Moved,       // it is down and its position changed since the last frame
    Stationary,  // it is down and did not move since the last frame
    Ended,       // it was lifted this frame; the touch is gone next frame
    Canceled,    // the system took it away this frame (no release); gone next frame
};

// One finger on the screen during one frame. Positions are screen pixels with the origin at the bottom left.
struct Touch {
    int fingerId = 0;
    Vec2 position{0};
    // Change of position since the last frame; zero on the frame it began.
    Vec2 deltaPosition{0};
    TouchPhase phase = TouchPhase::Began;
};

}  // namespace horde
