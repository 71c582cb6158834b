#pragma once

namespace horde {

class ContentRegistry;

// The presentation components that content files may name.
void RegisterViewsContent(ContentRegistry& registry);

}  // namespace horde
