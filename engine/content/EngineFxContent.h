#pragma once

#include "engine/content/ContentEnum.h"
#include "engine/fx/ParticleSystem.h"

namespace horde {

class ContentRegistry;

HORDE_CONTENT_ENUM(ParticleSystem::Shape, {{"Sphere", ParticleSystem::Shape::Sphere},
                                           {"Hemisphere", ParticleSystem::Shape::Hemisphere},
                                           {"Cone", ParticleSystem::Shape::Cone}});

// MeshRenderer, ParticleSystem, TrailRenderer and Outline (materials are not read from content yet).
void RegisterEngineFxContent(ContentRegistry& registry);

}  // namespace horde
