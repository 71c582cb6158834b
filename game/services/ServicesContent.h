#pragma once

namespace horde {

class ContentRegistry;

// The façades and pop-up managers for content files.
void RegisterServicesContent(ContentRegistry& registry);

}  // namespace horde
