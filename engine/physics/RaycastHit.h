#pragma once

#include "engine/core/Math.h"

namespace horde {

class Collider;
class Rigidbody;
class Transform;

// One hit of a ray cast. The collider pointer is valid until that collider is destroyed; hold a Ref to keep
// it.
struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point{0};       // world space
    Vec3 normal{0};      // unit surface normal at the point, facing the ray
    float distance = 0;  // world units from the ray origin

    Rigidbody* rigidbody() const;
    Transform* transform() const;
};

}  // namespace horde
