#include "game/horde/HordeContent.h"

#include "engine/content/ContentRegistry.h"
#include "game/horde/TouchInput.h"
#include "game/horde/Unit.h"

namespace horde {

void RegisterHordeContent(ContentRegistry& registry) {
    registry.AddComponent<TouchInput>();
    registry.AddComponent<Unit>();
}

}  // namespace horde
