#pragma once

#include "game/ui/MyHapticTypes.h"

namespace horde {

// The one entry point of haptic feedback: respects the player's vibration switch and queues the pulse for the
// frame's play step (VibrationHandler), which plays at most one per frame.
class MyVibration {
public:
    MyVibration() = delete;
    static void Haptic(MyHapticTypes hapticType);
};

}  // namespace horde
