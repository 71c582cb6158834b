#pragma once

#include "engine/nav/NavMeshBakeBox.h"

namespace horde {

// An obstacle for the mesh bake: its box is cut out of the ground it stands on, with the agent radius kept
// clear around it.
class NavMeshObstacle : public NavMeshBakeBox {
    HORDE_COMPONENT(NavMeshObstacle)
};

}  // namespace horde
