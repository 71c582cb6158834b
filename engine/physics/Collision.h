#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

namespace horde {

class Rigidbody;

// What OnCollisionEnter receives, seen from the object that gets it. The pointers are valid during the call
// only.
struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other collider's body, or nullptr if it is static
    Vec3 point{0};                   // world contact point
    Vec3 normal{0};                  // unit, from the other collider towards this one
    Vec3 relativeVelocity{0};  // the other body's velocity minus this one's, m/s (static counts as zero)

    GameObject& gameObject() const { return collider->gameObject(); }
    Transform& transform() const { return collider->transform(); }
};

}  // namespace horde
