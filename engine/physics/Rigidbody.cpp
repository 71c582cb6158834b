/*
 * Queues forces on a body and ties its place in the PhysicsWorld to being enabled. AddForce only
 * fills two pending sums; the velocity itself is untouched here. OnDisable normally unregisters
 * the body, with the destructor as a fallback.
 */
#include "engine/physics/Rigidbody.h"

#include <cassert>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace horde {

namespace {
constexpr float kMinMass = 1e-6f;
}

void Rigidbody::SetMass(float mass) {
    assert(mass > 0 && "a rigid body's mass must be above zero (kilograms)");
    // Without asserts, zero, negative and NaN masses all end up as kMinMass, so AddForce never
    // divides by zero.
    _mass = mass > kMinMass ? mass : kMinMass;
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            // With a mass of 2, a force of 10 adds 5; a later SetMass does not rescale it.
            _pendingAcceleration += force / _mass;
            break;
        case ForceMode::Acceleration:
            _pendingAcceleration += force;
            break;
        case ForceMode::Impulse:
            _pendingVelocityChange += force / _mass;
            break;
        case ForceMode::VelocityChange:
            _pendingVelocityChange += force;
            break;
    }
}

Vec3 Rigidbody::position() const {
    return transform().position();
}

void Rigidbody::OnEnable() {
    Engine::Current().Service<PhysicsWorld>().AddBody(*this);
}

void Rigidbody::OnDisable() {
    // Either lookup can come back null, and then there is no world to leave.
    if (Engine* engine = Engine::TryCurrent())
        if (auto* world = engine->FindService<PhysicsWorld>()) world->RemoveBody(*this);
}

Rigidbody::~Rigidbody() {
    // Only reached while registered if OnDisable was skipped; the world must not keep a dangling body.
    if (!_registered) return;
    if (Engine* engine = Engine::TryCurrent())
        if (auto* world = engine->FindService<PhysicsWorld>()) world->RemoveBody(*this);
}

}  // namespace horde
