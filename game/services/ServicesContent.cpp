/*
 * Adds the component types of the ads, analytics, rate-us and policies services to the content
 * registry it is given, and keeps no state of its own.
 */
#include "game/services/ServicesContent.h"

#include "engine/content/ContentRegistry.h"
#include "game/services/LevelLengthTimer.h"
#include "game/services/MyAdsManager.h"
#include "game/services/MyAnalyticsManager.h"
#include "game/services/MyBuildSettings.h"
#include "game/services/MyPoliciesManager.h"
#include "game/services/MyPoliciesPopUp.h"
#include "game/services/RateUsManager.h"
#include "game/services/RateUsPopUp.h"
#include "game/services/RateUsStarElement.h"

namespace horde {

void RegisterServicesContent(ContentRegistry& registry) {
    // No name is passed, unlike the AddRecord calls for settings records; the template argument
    // alone identifies the component.
    registry.AddComponent<MyAdsManager>();
    registry.AddComponent<MyAnalyticsManager>();
    registry.AddComponent<LevelLengthTimer>();
    registry.AddComponent<RateUsManager>();
    registry.AddComponent<RateUsPopUp>();
    registry.AddComponent<RateUsStarElement>();
    registry.AddComponent<MyPoliciesManager>();
    registry.AddComponent<MyPoliciesPopUp>();
    registry.AddComponent<MyBuildSettings>();
}

}  // namespace horde
