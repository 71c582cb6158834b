#pragma once

namespace horde {

class ContentRegistry;

// The merge phase's component types for content files (the pools register with the horde).
void RegisterMergeContent(ContentRegistry& registry);

}  // namespace horde
