#include "game/services/ServicesContent.h"

#include "engine/content/ContentRegistry.h"
#include "game/services/LevelLengthTimer.h"
#include "game/services/MyAdsManager.h"
#include "game/services/MyAnalyticsManager.h"
#include "game/services/RateUsManager.h"

namespace horde {

void RegisterServicesContent(ContentRegistry& registry) {
    registry.AddComponent<MyAdsManager>();
    registry.AddComponent<MyAnalyticsManager>();
    registry.AddComponent<LevelLengthTimer>();
    registry.AddComponent<RateUsManager>();
}

}  // namespace horde
