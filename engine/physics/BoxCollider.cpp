/*
 * Stores a box's edge lengths and turns them into world half extents.
 */
#include "engine/physics/BoxCollider.h"

#include <cassert>

namespace horde {

void BoxCollider::SetSize(const Vec3& size) {
    assert(size.x >= 0 && size.y >= 0 && size.z >= 0 && "a box size cannot be negative; pass edge lengths");
    _size = glm::max(size, Vec3(0));
    NoteChanged();
}

Collider::Shape BoxCollider::WorldShape(const Vec3& lossyScale) const {
    // Size 2 at scale -3 gives half extent 3.
    return {Shape::Kind::Box, 0.5f * _size * glm::abs(lossyScale), 1};
}

}  // namespace horde
