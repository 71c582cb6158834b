/*
 * Makes the tutorial and the hands and arrows it shows known to the content registry; a new
 * component type that levels are to use needs its own line here.
 */
#include "game/tutorial/TutorialContent.h"

#include "engine/content/ContentRegistry.h"
#include "game/tutorial/Arrow.h"
#include "game/tutorial/Hand.h"
#include "game/tutorial/InfestedHand.h"
#include "game/tutorial/SteerHand.h"
#include "game/tutorial/Tutorial.h"
#include "game/tutorial/WorldArrow.h"

namespace horde {

void RegisterTutorialContent(ContentRegistry& registry) {
    registry.AddComponent<Hand>();
    registry.AddComponent<InfestedHand>();
    registry.AddComponent<SteerHand>();
    registry.AddComponent<Arrow>();
    registry.AddComponent<WorldArrow>();
    registry.AddComponent<Tutorial>();
}

}  // namespace horde
