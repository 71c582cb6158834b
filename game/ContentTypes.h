#pragma once

namespace horde {

class ContentRegistry;

// Registers every engine and game type that content files may name. Safe to call more than once.
void RegisterAllContentTypes(ContentRegistry& registry);

}  // namespace horde
