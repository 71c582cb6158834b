/*
 * Fills a content registry with the types of the engine and of each game module, through one
 * registration function per module. A new module's types become known by adding its call to this
 * list.
 */
#include "app/ContentTypes.h"

#include "engine/content/ContentRegistry.h"
#include "engine/content/EngineContent.h"
#include "game/flow/FlowContent.h"
#include "game/horde/HordeContent.h"
#include "game/merge/MergeContent.h"
#include "game/opposition/OppositionContent.h"
#include "game/services/ServicesContent.h"
#include "game/services/SettingsRecordsContent.h"
#include "game/tutorial/TutorialContent.h"
#include "game/ui/UiContent.h"
#include "game/views/ViewsContent.h"

namespace horde {

void RegisterAllContentTypes(ContentRegistry& registry) {
    static ContentRegistry* done = nullptr;
    // Compares addresses with the registry of the latest call, so repeating the call for the same
    // registry does not register its types twice.
    if (done == &registry) return;
    done = &registry;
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
