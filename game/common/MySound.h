#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "game/common/GameSounds.h"
#include "game/common/MySoundTypes.h"

namespace horde {

// The one entry point of the game's sounds: respects the player's sound switch and plays the effect content
// gives the event. Until a SoundHandler hands over the table, nothing plays.
class MySound {
public:
    MySound() = delete;

    // An event of the interface (buttons, money, results).
    static void Play(MySoundTypes type);
    // An event in the world, fainter the farther it is from the camera.
    static void PlayAt(MySoundTypes type, const Vec3& position);
    // Starts the music while sound is on, stops it while off.
    static void UpdateMusic();

    static void Use(std::shared_ptr<const GameSounds> sounds);
    static void ResetProcessState();
};

}  // namespace horde
