#pragma once

namespace horde {

class ContentRegistry;

// NavMeshAgent, NavMeshGround and NavMeshObstacle.
void RegisterEngineNavContent(ContentRegistry& registry);

}  // namespace horde
