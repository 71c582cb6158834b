#pragma once

namespace horde {

class ContentRegistry;

// Registers the tutorial's component types with the content loader.
void RegisterTutorialContent(ContentRegistry& registry);

}  // namespace horde
