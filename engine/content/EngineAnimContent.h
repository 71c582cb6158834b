#pragma once

namespace horde {

class ContentRegistry;

// Animator (its playback speed; controllers are not read from content yet).
void RegisterEngineAnimContent(ContentRegistry& registry);

}  // namespace horde
