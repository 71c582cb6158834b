#pragma once

#include "engine/nav/NavMeshBakeBox.h"

namespace horde {

// Walkable ground for the mesh bake: the top face of its box is walked on.
class NavMeshGround : public NavMeshBakeBox {
    HORDE_COMPONENT(NavMeshGround)
};

}  // namespace horde
