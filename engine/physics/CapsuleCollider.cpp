/*
 * Keeps a capsule's dimensions in range and converts them to a world radius and half straight
 * length.
 */
#include "engine/physics/CapsuleCollider.h"

#include <cassert>

namespace horde {

void CapsuleCollider::SetRadius(float radius) {
    assert(radius >= 0 && "a capsule radius cannot be negative; pass a size of zero or more");
    // With asserts off, NaN fails this comparison too and is stored as 0.
    _radius = radius >= 0 ? radius : 0.0f;
    NoteChanged();
}

void CapsuleCollider::SetHeight(float height) {
    assert(height >= 0 && "a capsule height cannot be negative; pass a length of zero or more");
    _height = height >= 0 ? height : 0.0f;
    NoteChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    assert(axis >= 0 && axis <= 2 && "a capsule direction is 0, 1 or 2 (X, Y, Z)");
    if (axis >= 0 && axis <= 2) _direction = axis;
    NoteChanged();
}

Collider::Shape CapsuleCollider::WorldShape(const Vec3& lossyScale) const {
    Vec3 s = glm::abs(lossyScale);
    int a = _direction;
    float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
    float radius = _radius * across;
    // Radius 0.5, height 2, axis Y, scale (1, 3, 2): radius 1, half straight 3 - 1 = 2. A capsule
    // too short for its caps clamps to 0.
    float halfStraight = std::max(0.0f, 0.5f * _height * s[a] - radius);
    return {Shape::Kind::Capsule, Vec3(radius, halfStraight, 0), a};
}

}  // namespace horde
