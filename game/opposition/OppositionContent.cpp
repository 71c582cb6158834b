/*
 * Hands the registry each listed component type and one record type, so that content files can use
 * them. A further component meant for content needs its own AddComponent line here.
 */
#include "game/opposition/OppositionContent.h"

#include "engine/content/ContentRegistry.h"
#include "game/opposition/Bullet.h"
#include "game/opposition/BulletPool.h"
#include "game/opposition/BulletTrailSettings.h"
#include "game/opposition/BushesToHide.h"
#include "game/opposition/Civilian.h"
#include "game/opposition/Enemy.h"
#include "game/opposition/EnemyGun.h"
#include "game/opposition/Fire.h"
#include "game/opposition/InfestedLocator.h"
#include "game/opposition/PlayerTriggerZone.h"
#include "game/opposition/Rescaler.h"

namespace horde {

void RegisterOppositionContent(ContentRegistry& registry) {
    registry.AddComponent<Enemy>();
    registry.AddComponent<Civilian>();
    registry.AddComponent<InfestedLocator>();
    registry.AddComponent<BushesToHide>();
    registry.AddComponent<Fire>();
    registry.AddComponent<Bullet>();
    registry.AddComponent<BulletPool>();
    registry.AddComponent<EnemyGun>();
    registry.AddComponent<PlayerTriggerZone>();
    registry.AddComponent<Rescaler>();
    // The record is given its name as a string, while the components above are passed by type
    // alone.
    registry.AddRecord<BulletTrailSettings>("BulletTrailSettings");
}

}  // namespace horde
