#pragma once

namespace horde {

class ContentRegistry;

// The opposition's component types for content files.
void RegisterOppositionContent(ContentRegistry& registry);

}  // namespace horde
