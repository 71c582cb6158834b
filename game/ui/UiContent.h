#pragma once

namespace horde {

class ContentRegistry;

// The game's interface components for content files: windows, buttons, the scene interface, haptics.
void RegisterUiContent(ContentRegistry& registry);

}  // namespace horde
