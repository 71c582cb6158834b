#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/physics/QueryTriggerInteraction.h"
#include "engine/physics/Ray.h"
#include "engine/physics/RaycastHit.h"

namespace horde {

class Collider;
class Rigidbody;

// The engine's physics service (Engine::Service<PhysicsWorld>(), reached by game code through Physics). Each
// fixed step it reads every collider's transform, moves the rigid bodies, finds the touching pairs and
// delivers the messages.
//
// Contact rules:
// - A pair is two colliders whose layers collide, on different objects and not on the same rigid body.
// - Trigger pair: at least one of the two is a trigger. No rigid body is needed on either side: any trigger
// meets
//   any collider, static ones included. Both objects get OnTriggerEnter on the first step they touch,
//   OnTriggerStay on every later step while they touch and OnTriggerExit on the first step they do not (or at
//   once when one of them is disabled, deactivated or destroyed).
// - Collision pair: both solid, at least one with a Rigidbody (kinematic counts). Both objects get
//   OnCollisionEnter on the first step they touch; a dynamic body is pushed out of the other collider.
// - Messages of one step go out as all exits, then all enters, then all stays; within each, pairs in the
// order of
//   the creation of their colliders (older collider first, and its object before the other's). If a handler
//   ends a pair (say, by disabling a collider) before the other side got its enter, that side gets neither
//   enter nor exit.
// - Two colliders of one object are two separate pairs with whatever they touch.
class PhysicsWorld : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    SystemPhase Phase() const override { return SystemPhase::Physics; }
    void OnFixedStep(float fixedDeltaTime) override;

    // See Physics for the meaning of these.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                 QueryTriggerInteraction triggers);
    int RaycastAll(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance, int layerMask,
                   QueryTriggerInteraction triggers);
    int OverlapSphere(const Vec3& center, float radius, int layerMask, std::vector<Collider*>& out,
                      QueryTriggerInteraction triggers);
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const;
    Vec3 gravity() const { return _gravity; }
    void SetGravity(const Vec3& gravity) { _gravity = gravity; }
    bool queriesHitTriggers() const { return _queriesHitTriggers; }
    void SetQueriesHitTriggers(bool value) { _queriesHitTriggers = value; }
    void SyncTransforms();

    // Colliders taking part (parked ones not counted) and bodies currently in the world, and pairs touching
    // after the last step (for tests and tools).
    size_t colliderCount() const;
    // Colliders the collision library holds, parked ones included: changes only when a collider is first
    // enabled or destroyed.
    size_t worldColliderCount() const;
    size_t bodyCount() const;
    size_t touchingPairCount() const;
    // Heap blocks the collision library has allocated in this process (it bypasses operator new), for
    // benchmarks.
    static uint64_t bulletAllocations();

private:
    friend class Collider;
    friend class Rigidbody;
    void Register(Collider& collider);
    // Takes the collider out and sends trigger exit to both sides of every pair it was in.
    void Unregister(Collider& collider);
    // Takes the collider out without telling anybody (it is being torn down).
    void Forget(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);

    struct Impl;
    std::unique_ptr<Impl> _impl;
    Vec3 _gravity{0, -9.81f, 0};
    bool _queriesHitTriggers = true;
};

}  // namespace horde
