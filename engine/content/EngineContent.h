#pragma once

namespace horde {

class ContentRegistry;

// Every engine component type that content may name, from the engine folders this build has (physics, nav,
// camera, ui, anim, fx); the app calls it once at start-up next to the game's registrations.
void RegisterEngineContent(ContentRegistry& registry);

}  // namespace horde
