#pragma once

namespace horde {

class ContentRegistry;

// MeshRenderer, ParticleSystem, TrailRenderer and Outline (materials are not read from content yet).
void RegisterEngineFxContent(ContentRegistry& registry);

}  // namespace horde
