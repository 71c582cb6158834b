#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace horde {

// Counts the whole seconds of game time since the last level start, for the analytics log lines. A finish
// stops the count, so Value keeps the level's length; a restart raises no finish, so the count runs on until
// the next start resets it.
class LevelLengthTimer : public Component {
    HORDE_COMPONENT(LevelLengthTimer)
public:
    static inline float Value = 0;

    void OnEnable() override;
    void OnDisable() override;

    static void ResetProcessState() { Value = 0; }

private:
    void LevelStarted();
    void LevelFinished();
    Routine Count();
};

}  // namespace horde
