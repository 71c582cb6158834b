#pragma once

namespace horde {

class ContentRegistry;

// The flow's component and record types for content files: the level, its end trigger, the managers, their
// containers and the controllers.
void RegisterFlowContent(ContentRegistry& registry);

}  // namespace horde
