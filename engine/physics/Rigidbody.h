#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace horde {

class Collider;
class PhysicsWorld;

// How AddForce reads its vector.
enum class ForceMode : uint8_t {
    Force,           // newtons, spread over the next physics step
    Acceleration,    // metres per second squared, over the next step, whatever the mass
    Impulse,         // newton seconds, at once
    VelocityChange,  // metres per second, at once, whatever the mass
};

// Moves its object by velocity every physics step and writes the new pose back to the transform. The
// colliders on its object and below it (down to the next Rigidbody) move with it and make collision messages
// possible.
//
// Dynamic (the default): gravity applies when useGravity is set, and solid colliders stop it (no bounce, no
// friction). Kinematic: moves by its velocity alone, ignores gravity and is not pushed by contacts, but still
// touches triggers and reports collisions. Either kind takes AddForce. A body moving far in one step is
// swept, so a fast projectile still meets a thin wall (the first contact along the path is reported).
class Rigidbody : public Component {
    HORDE_COMPONENT(Rigidbody)
public:
    // Metres per second, world space.
    Vec3 velocity() const { return _velocity; }
    void SetVelocity(const Vec3& velocity) { _velocity = velocity; }
    // Radians per second about world axes.
    Vec3 angularVelocity() const { return _angularVelocity; }
    void SetAngularVelocity(const Vec3& angularVelocity) { _angularVelocity = angularVelocity; }

    // Kilograms; above zero.
    float mass() const { return _mass; }
    void SetMass(float mass);

    bool isKinematic() const { return _isKinematic; }
    void SetIsKinematic(bool value) { _isKinematic = value; }
    bool useGravity() const { return _useGravity; }
    void SetUseGravity(bool value) { _useGravity = value; }

    // Accumulated until the next physics step, which adds it to the velocity (velocity() reads the old value
    // until then). Impulses and forces are divided by the mass at the time of the call.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);

    Vec3 position() const;

    void OnEnable() final;
    void OnDisable() final;
    ~Rigidbody() override;

private:
    friend class PhysicsWorld;
    Vec3 _velocity{0};
    Vec3 _angularVelocity{0};
    Vec3 _pendingAcceleration{0};    // m/s^2 for the next step
    Vec3 _pendingVelocityChange{0};  // m/s at the next step
    float _mass = 1.0f;
    bool _isKinematic = false;
    bool _useGravity = true;
    bool _registered = false;
    Vec3 _correction{0};                // push-out gathered during one step's contacts
    std::vector<Collider*> _colliders;  // registered colliders attached to this body, kept by the world
};

}  // namespace horde
