#pragma once

#include <limits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/QueryTriggerInteraction.h"
#include "engine/physics/Ray.h"
#include "engine/physics/RaycastHit.h"

namespace horde {

class Collider;

// Static access to the running engine's PhysicsWorld (created on first use): queries, the layer collision
// matrix and gravity. Queries see colliders where their transforms are at the moment of the call.
class Physics {
public:
    static constexpr int kAllLayers = ~0;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Nearest hit along the ray within maxDistance (world units; infinity is capped at 100 km) on the layers
    // of layerMask (bit n = layer n). Colliders that contain the origin are not hit. Equal distances go to
    // the older collider. Returns false, leaving `hit` untouched, when nothing is hit or the direction is
    // zero.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = kAllLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, float maxDistance = kInfinity, int layerMask = kAllLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every hit along the ray, nearest first, into `hits` (cleared first). Returns the count.
    static int RaycastAll(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance = kInfinity,
                          int layerMask = kAllLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders touching or inside the ball, in creation order, into `out` (cleared first). Returns the
    // count.
    static int OverlapSphere(const Vec3& center, float radius, int layerMask, std::vector<Collider*>& out,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Layer collision matrix (layers 0..31, symmetric, everything collides by default). Pairs on layers that
    // do not collide produce no contacts, no messages and no push.
    static void SetLayerCollision(int layerA, int layerB, bool collide);
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true) {
        SetLayerCollision(layerA, layerB, !ignore);
    }
    static bool GetIgnoreLayerCollision(int layerA, int layerB);

    // Metres per second squared; (0, -9.81, 0) by default.
    static Vec3 gravity();
    static void SetGravity(const Vec3& gravity);

    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);

    // Pushes every collider's current transform into the world now (queries and steps do it themselves).
    static void SyncTransforms();
};

}  // namespace horde
