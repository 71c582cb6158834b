#pragma once

namespace horde {

class ContentRegistry;

// The horde's component types for content files.
void RegisterHordeContent(ContentRegistry& registry);

}  // namespace horde
