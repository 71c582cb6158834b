/*
 * Sets a sphere's radius and scales it into a world-space shape.
 */
#include "engine/physics/SphereCollider.h"

#include <cassert>

namespace horde {

void SphereCollider::SetRadius(float radius) {
    assert(radius >= 0 && "a sphere radius cannot be negative; pass a size of zero or more");
    _radius = radius >= 0 ? radius : 0.0f;
    NoteChanged();
}

Collider::Shape SphereCollider::WorldShape(const Vec3& lossyScale) const {
    Vec3 s = glm::abs(lossyScale);
    // Radius 0.5 under scale (1, -3, 2) gives 0.5 * 3 = 1.5.
    return {Shape::Kind::Sphere, Vec3(_radius * std::max({s.x, s.y, s.z}), 0, 0), 1};
}

}  // namespace horde
