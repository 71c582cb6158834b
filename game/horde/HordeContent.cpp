/*
 * Hands the registry each horde component type that content files may name, from touch input to
 * the infested pool; a new horde component meant for content needs its own AddComponent call here.
 */
#include "game/horde/HordeContent.h"

#include "engine/content/ContentRegistry.h"
#include "game/horde/EnemyLocator.h"
#include "game/horde/Infested.h"
#include "game/horde/InfestedPool.h"
#include "game/horde/TouchInput.h"
#include "game/horde/TouchInputView.h"
#include "game/horde/Unit.h"
#include "game/horde/UnitMovement.h"

namespace horde {

void RegisterHordeContent(ContentRegistry& registry) {
    registry.AddComponent<TouchInput>();
    registry.AddComponent<TouchInputView>();
    registry.AddComponent<Unit>();
    registry.AddComponent<UnitMovement>();
    registry.AddComponent<Infested>();
    registry.AddComponent<EnemyLocator>();
    registry.AddComponent<InfestedPool>();
}

}  // namespace horde
