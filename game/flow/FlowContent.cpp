/*
 * Lists, for the registry passed in, the flow types that content files can create; a type left out
 * here is unknown to that registry unless other code adds it.
 */
#include "game/flow/FlowContent.h"

#include "engine/content/ContentRegistry.h"
#include "game/flow/Level.h"
#include "game/flow/LevelEndTrigger.h"
#include "game/flow/LevelManagerController.h"
#include "game/flow/Loader.h"
#include "game/flow/MainController.h"
#include "game/flow/PrefabBasedLevelHolder.h"
#include "game/flow/PrefabBasedLevelManager.h"
#include "game/flow/PrefabsContainer.h"
#include "game/flow/SceneBasedLevelManager.h"
#include "game/flow/ScenesContainer.h"

namespace horde {

void RegisterFlowContent(ContentRegistry& registry) {
    registry.AddComponent<Level>();
    registry.AddComponent<LevelEndTrigger>();
    registry.AddComponent<Loader>();
    registry.AddComponent<MainController>();
    registry.AddComponent<LevelManagerController>();
    registry.AddComponent<PrefabBasedLevelHolder>();
    registry.AddComponent<PrefabBasedLevelManager>();
    registry.AddComponent<SceneBasedLevelManager>();
    // Records are registered under an explicit string, unlike the components above, so renaming
    // the C++ type leaves the name used by content unchanged.
    registry.AddRecord<PrefabsContainer>("PrefabsContainer");
    registry.AddRecord<ScenesContainer>("ScenesContainer");
}

}  // namespace horde
