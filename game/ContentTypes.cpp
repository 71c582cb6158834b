#include "game/ContentTypes.h"

#include "engine/content/ContentRegistry.h"
#include "engine/content/EngineContent.h"
#include "game/SettingsRecordsContent.h"
#include "game/flow/FlowContent.h"
#include "game/horde/HordeContent.h"
#include "game/merge/MergeContent.h"
#include "game/opposition/OppositionContent.h"
#include "game/services/ServicesContent.h"
#include "game/tutorial/TutorialContent.h"
#include "game/ui/UiContent.h"
#include "game/views/ViewsContent.h"

namespace horde {

void RegisterAllContentTypes(ContentRegistry& registry) {
    // Registering a type twice logs an error, and start-up, tests and tools may each ask for the full set.
    // The registry itself says whether it has it: remembering its address would skip a new registry made
    // where a destroyed one lived.
    if (registry.FindComponent("EmissionChangeView") != nullptr) return;
    RegisterEngineContent(registry);
    RegisterFlowContent(registry);
    RegisterHordeContent(registry);
    RegisterMergeContent(registry);
    RegisterOppositionContent(registry);
    RegisterServicesContent(registry);
    RegisterSettingsRecords(registry);
    RegisterTutorialContent(registry);
    RegisterUiContent(registry);
    RegisterViewsContent(registry);
}

}  // namespace horde
