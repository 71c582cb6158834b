/*
 * Binds each settings struct to the string key it is registered under, in the registry the caller
 * passes in.
 */
#include "game/SettingsRecordsContent.h"

#include "engine/content/ContentRegistry.h"
#include "game/common/GameSounds.h"
#include "game/horde/InfestedSettings.h"
#include "game/opposition/BulletSettings.h"
#include "game/services/PoliciesSettings.h"
#include "game/services/RateUsSettings.h"
#include "game/ui/DevPanelSettings.h"

namespace horde {

// Meant to run once per registry: it has no check of its own for types already added, and
// RegisterAllContentTypes returns early before reaching it again.
void RegisterSettingsRecords(ContentRegistry& registry) {
    registry.AddRecord<InfestedSettings>("InfestedSettings");
    registry.AddRecord<BulletSettings>("BulletSettings");
    registry.AddRecord<DevPanelSettings>("DevPanelSettings");
    registry.AddRecord<PoliciesSettings>("PoliciesSettings");
    registry.AddRecord<RateUsSettings>("RateUsSettings");
    registry.AddRecord<GameSounds>("GameSounds");
}

}  // namespace horde
