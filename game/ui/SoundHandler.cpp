/*
 * Gives MySound the scene's sound table between Awake and OnDestroy.
 */
#include "game/ui/SoundHandler.h"

#include "game/common/MySound.h"

namespace horde {

void SoundHandler::Awake() {
    MySound::Use(_sounds);
}

void SoundHandler::OnDestroy() {
    MySound::Use(nullptr);
}

}  // namespace horde
