/*
 * Passes one registry on to the registration function of each engine folder whose
 * HORDE_CONTENT_WITH_ macro is defined in the build. The same macro guards both the include and
 * the call, so a folder that is left out is neither included nor linked against here. The calls
 * run in a fixed order, from physics to audio.
 */
#include "engine/content/EngineContent.h"

#include "engine/content/ContentRegistry.h"

#ifdef HORDE_CONTENT_WITH_PHYSICS
#include "engine/content/EnginePhysicsContent.h"
#endif
#ifdef HORDE_CONTENT_WITH_NAV
#include "engine/content/EngineNavContent.h"
#endif
#ifdef HORDE_CONTENT_WITH_CAMERA
#include "engine/content/EngineCameraContent.h"
#endif
#ifdef HORDE_CONTENT_WITH_UI
#include "engine/content/EngineUiContent.h"
#endif
#ifdef HORDE_CONTENT_WITH_ANIM
#include "engine/content/EngineAnimContent.h"
#endif
#ifdef HORDE_CONTENT_WITH_FX
#include "engine/content/EngineFxContent.h"
#endif
#ifdef HORDE_CONTENT_WITH_AUDIO
#include "engine/content/EngineAudioContent.h"
#endif

namespace horde {

// With no macro defined the body is empty, which is when the unused parameter would otherwise draw
// a warning.
void RegisterEngineContent([[maybe_unused]] ContentRegistry& registry) {
#ifdef HORDE_CONTENT_WITH_PHYSICS
    RegisterEnginePhysicsContent(registry);
#endif
#ifdef HORDE_CONTENT_WITH_NAV
    RegisterEngineNavContent(registry);
#endif
#ifdef HORDE_CONTENT_WITH_CAMERA
    RegisterEngineCameraContent(registry);
#endif
#ifdef HORDE_CONTENT_WITH_UI
    RegisterEngineUiContent(registry);
#endif
#ifdef HORDE_CONTENT_WITH_ANIM
    RegisterEngineAnimContent(registry);
#endif
#ifdef HORDE_CONTENT_WITH_FX
    RegisterEngineFxContent(registry);
#endif
#ifdef HORDE_CONTENT_WITH_AUDIO
    RegisterEngineAudioContent(registry);
#endif
}

}  // namespace horde
