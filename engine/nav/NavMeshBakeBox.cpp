/*
 * Poses the local box in the world; absolute scale stops mirroring from flipping the size's sign.
 */
#include "engine/nav/NavMeshBakeBox.h"

#include "engine/core/Transform.h"

namespace horde {

NavMeshBox NavMeshBakeBox::WorldBox() const {
    const Transform& t = transform();
    return NavMeshBox{t.TransformPoint(_center), _size * glm::abs(t.lossyScale()), t.rotation()};
}

}  // namespace horde
