/*
 * Hands four component types to the registry, one templated call per type; a new view component
 * needs its own include and line here.
 */
#include "game/views/ViewsContent.h"

#include "engine/content/ContentRegistry.h"
#include "game/views/EmissionChangeView.h"
#include "game/views/EnemyEmoteView.h"
#include "game/views/HpBarView.h"
#include "game/views/LookAtCamera.h"

namespace horde {

void RegisterViewsContent(ContentRegistry& registry) {
    registry.AddComponent<LookAtCamera>();
    registry.AddComponent<HpBarView>();
    registry.AddComponent<EmissionChangeView>();
    registry.AddComponent<EnemyEmoteView>();
}

}  // namespace horde
