#include "game/opposition/OppositionContent.h"

#include "engine/content/ContentRegistry.h"
#include "game/opposition/Enemy.h"

namespace horde {

void RegisterOppositionContent(ContentRegistry& registry) {
    registry.AddComponent<Enemy>();
}

}  // namespace horde
