/*
 * Gives static access to physics queries and settings by forwarding each call to the current
 * engine's PhysicsWorld. Nothing is stored here, so settings and results belong to whichever
 * engine is current.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"

namespace horde {

namespace {
PhysicsWorld& Current() {
    // Looked up on each call rather than cached, so no reference is held across a change of
    // engine.
    return Engine::Current().Service<PhysicsWorld>();
}
}  // namespace

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    return Current().Raycast(ray, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    // The world's raycast writes its hit somewhere, so this overload gives it a scratch one and
    // keeps only the yes or no.
    RaycastHit ignored;
    return Current().Raycast(ray, ignored, maxDistance, layerMask, triggers);
}

int Physics::RaycastAll(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance, int layerMask,
                        QueryTriggerInteraction triggers) {
    return Current().RaycastAll(ray, hits, maxDistance, layerMask, triggers);
}

int Physics::OverlapSphere(const Vec3& center, float radius, int layerMask, std::vector<Collider*>& out,
                           QueryTriggerInteraction triggers) {
    return Current().OverlapSphere(center, radius, layerMask, out, triggers);
}

void Physics::SetLayerCollision(int layerA, int layerB, bool collide) {
    Current().SetLayerCollision(layerA, layerB, collide);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    // Inverted, because the world answers whether the layers collide: a colliding pair gives false
    // here.
    return !Current().LayersCollide(layerA, layerB);
}

Vec3 Physics::gravity() {
    return Current().gravity();
}
void Physics::SetGravity(const Vec3& gravity) {
    Current().SetGravity(gravity);
}

bool Physics::queriesHitTriggers() {
    return Current().queriesHitTriggers();
}
void Physics::SetQueriesHitTriggers(bool value) {
    Current().SetQueriesHitTriggers(value);
}

void Physics::SyncTransforms() {
    Current().SyncTransforms();
}

}  // namespace horde
