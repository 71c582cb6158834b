#pragma once

#include <memory>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "game/common/GameSounds.h"

namespace horde {

// Hands the scene's table of sounds to MySound when it is created and starts the music; with none in the
// scene the game is silent.
class SoundHandler : public Component {
    HORDE_COMPONENT(SoundHandler)
public:
    static void Describe(Fields<SoundHandler>& f) { f.Field("_sounds", &SoundHandler::_sounds); }

    void Awake() override;
    void OnDestroy() override;

    void SetSounds(std::shared_ptr<const GameSounds> sounds) { _sounds = std::move(sounds); }

private:
    std::shared_ptr<const GameSounds> _sounds;
};

}  // namespace horde
