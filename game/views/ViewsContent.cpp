#include "game/views/ViewsContent.h"

#include "engine/content/ContentRegistry.h"
#include "game/views/LookAtCamera.h"

namespace horde {

void RegisterViewsContent(ContentRegistry& registry) {
    registry.AddComponent<LookAtCamera>();
}

}  // namespace horde
