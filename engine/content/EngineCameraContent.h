#pragma once

namespace horde {

class ContentRegistry;

// Camera, VirtualCamera and FramingTransposer.
void RegisterEngineCameraContent(ContentRegistry& registry);

}  // namespace horde
