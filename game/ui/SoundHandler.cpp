#include "game/ui/SoundHandler.h"

#include "game/ui/MySound.h"

namespace horde {

void SoundHandler::Awake() {
    MySound::Use(_sounds);
}

void SoundHandler::OnDestroy() {
    MySound::Use(nullptr);
}

}  // namespace horde
