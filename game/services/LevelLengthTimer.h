#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Session.h"

namespace horde {

// Counts the whole seconds of game time since the last level start, for the analytics log lines. A finish
// stops the count, so Value keeps the level's length; a restart raises no finish, so the count runs on until
// the next start resets it.
class LevelLengthTimer : public Component {
    HORDE_COMPONENT(LevelLengthTimer)
public:
    struct State {
        float value = 0;
    };
    static constexpr SessionValue<&State::value> Value{};

    void OnEnable() override;
    void OnDisable() override;

private:
    void LevelStarted();
    void LevelFinished();
    Routine Count();
};

}  // namespace horde
