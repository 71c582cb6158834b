// Rays and overlap tests: Bullet's queries alone, after pushing only the colliders that moved.

#include "engine/physics/PhysicsWorldImpl.h"

namespace horde {

using namespace physics_detail;

namespace {

// Every hit into `hits`, or with `closest` only the nearest (equal distances to the older collider), which
// lets Bullet skip reporting anything farther.
struct RayCallback : btCollisionWorld::RayResultCallback {
    RayCallback(int mask, bool hitTriggers, bool closest, const btVector3& from, const btVector3& to,
                float length, std::vector<RaycastHit>& hits)
        : mask(mask),
          hitTriggers(hitTriggers),
          closest(closest),
          from(from),
          to(to),
          length(length),
          hits(hits),
          along(to - from),
          alongLength2(along.length2()) {}
    // Parked colliders, layers outside the mask and unwanted triggers are dropped first, so the
    // distance test and Bullet's cast run only for colliders that may count as hits.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Proxy& p = ProxyOf(proxy);
        return !p.parked && LayerInMask(p.layer, mask) && (hitTriggers || !p.trigger) && WithinReach(p);
    }
    // Moving colliders' boxes in the broadphase are wide, so most shapes a short ray's box overlaps are far
    // from the ray itself; their bounding balls rule them out before Bullet's exact (and costly) cast.
    bool WithinReach(const Proxy& p) const {
        // t is where the centre projects onto the ray, 0 at the start and 1 at the end. On a ray
        // from x = 0 to x = 10, a centre at x = 13 gives 1.3, clamped to 1, so the gap is measured
        // from the ray's end. Without the clamp, shapes beyond either end would pass.
        const btVector3 centre = ToBt(p.position);
        btScalar t = alongLength2 > 0 ? (centre - from).dot(along) / alongLength2 : 0;
        t = std::clamp(t, btScalar(0), btScalar(1));
        const btScalar reach = p.boundRadius + kSweepReachSlack;
        return (from + along * t - centre).length2() <= reach * reach;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        Proxy& p = ProxyOf(r.m_collisionObject);
        // Bullet's limit sits a hair above the best fraction, so ties still arrive here. Of two
        // hits at the same fraction the lower sequence stays, whichever was reported first.
        if (closest && best &&
            (r.m_hitFraction > bestFraction ||
             (r.m_hitFraction == bestFraction && p.sequence > best->sequence)))
            return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.length2() > 0) n.normalize();
        RaycastHit hit;
        hit.collider = p.owner;
        hit.point = FromBt(from.lerp(to, r.m_hitFraction));
        hit.normal = SurfaceNormal(p, hit.point, FromBt(n));
        // The segment is exactly length units long, so the fraction scales straight to world
        // units: 0.25 of a 40-unit ray is 10.
        hit.distance = r.m_hitFraction * length;
        // Here the fraction limit is handed back unchanged, so a near hit does not hide those
        // behind it.
        if (!closest) {
            hits.push_back(hit);
            return m_closestHitFraction;
        }
        // In closest mode the vector holds one hit at most, and a better one replaces it.
        hits.clear();
        hits.push_back(hit);
        best = &p;
        bestFraction = r.m_hitFraction;
        // Just above, so a hit at exactly the same distance still reaches us for the tie rule.
        m_closestHitFraction = std::nextafter(bestFraction, btScalar(2));
        return m_closestHitFraction;
    }
    int mask;
    bool hitTriggers;
    bool closest;
    btVector3 from;
    btVector3 to;
    float length;
    std::vector<RaycastHit>& hits;
    // Must stay declared before alongLength2, whose initialiser reads it.
    btVector3 along;
    btScalar alongLength2;
    // Null until the first hit is accepted; bestFraction is compared only once this is set.
    const Proxy* best = nullptr;
    btScalar bestFraction = 1;
};

// Collects each touched collider once, although Bullet may report several contact points for one
// shape.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const btCollisionObject& probe, int mask, bool hitTriggers, uint32_t stamp,
                    std::vector<Collider*>& out)
        : probe(probe), mask(mask), hitTriggers(hitTriggers), stamp(stamp), out(out) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Proxy& p = ProxyOf(proxy);
        return !p.parked && LayerInMask(p.layer, mask) && (hitTriggers || !p.trigger);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // A positive distance is a gap between the surfaces; zero is touching and counts.
        if (cp.getDistance() > 0) return 0;
        // The probe can be on either side of the pair, and it has no Proxy behind it, so the other
        // object must be picked before ProxyOf is called.
        const btCollisionObject* other =
            w0->getCollisionObject() == &probe ? w1->getCollisionObject() : w0->getCollisionObject();
        Proxy& p = ProxyOf(other);
        // A proxy already carrying this query's stamp is in the list, which spares a search
        // through out.
        if (p.queryStamp == stamp) return 0;
        p.queryStamp = stamp;
        out.push_back(p.owner);
        return 0;
    }
    const btCollisionObject& probe;
    int mask;
    bool hitTriggers;
    uint32_t stamp;
    std::vector<Collider*>& out;
};

}  // namespace

namespace {
// The ray as Bullet takes it; false for a ray that cannot hit anything.
bool RaySegment(const Ray& ray, float maxDistance, btVector3& from, btVector3& to, float& distance) {
    float length = glm::length(ray.direction);
    // Written as a negated comparison so that a NaN length is refused as well as zero.
    if (!(length > 0) || !std::isfinite(length) || !Finite(ray.origin)) return false;
    distance = std::min(maxDistance, kMaxRayDistance);
    if (!(distance > 0)) return false;
    from = ToBt(ray.origin);
    // The direction need not be unit length: (0, 0, 2) with a distance of 10 ends 10 units away,
    // not 20.
    to = ToBt(ray.origin + (ray.direction / length) * distance);
    return true;
}
}  // namespace

int PhysicsWorld::RaycastAll(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance, int layerMask,
                             QueryTriggerInteraction triggers) {
    // Cleared before the ray is checked, so a refused ray leaves no old hits behind.
    hits.clear();
    btVector3 from, to;
    float distance;
    if (!RaySegment(ray, maxDistance, from, to, distance)) return 0;
    Impl& impl = *_impl;
    impl.SyncMoved();
    RayCallback callback(layerMask, impl.QueryHitsTriggers(triggers), false, from, to, distance, hits);
    impl._world.rayTest(from, to, callback);
    // Bullet reports hits in the order it meets the shapes, not by distance, so they are sorted
    // here.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return World::SequenceOf(*a.collider) < World::SequenceOf(*b.collider);
    });
    return static_cast<int>(hits.size());
}

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                           QueryTriggerInteraction triggers) {
    btVector3 from, to;
    float distance;
    if (!RaySegment(ray, maxDistance, from, to, distance)) return false;
    Impl& impl = *_impl;
    impl.SyncMoved();
    // Hits go to a reused scratch vector, and the caller's hit is written only after success.
    std::vector<RaycastHit>& hits = impl._rayScratch;
    hits.clear();
    RayCallback callback(layerMask, impl.QueryHitsTriggers(triggers), true, from, to, distance, hits);
    impl._world.rayTest(from, to, callback);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

int PhysicsWorld::OverlapSphere(const Vec3& center, float radius, int layerMask, std::vector<Collider*>& out,
                                QueryTriggerInteraction triggers) {
    out.clear();
    if (!(radius >= 0) || !std::isfinite(radius) || !Finite(center)) return 0;
    Impl& impl = *_impl;
    impl.SyncMoved();
    // A radius of 0 is accepted and becomes a ball of kMinExtent.
    btSphereShape shape(std::max(radius, kMinExtent));
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    // Each query takes a new stamp, so marks left on proxies by earlier queries need no clearing.
    OverlapCallback callback(probe, layerMask, impl.QueryHitsTriggers(triggers), ++impl._queryStamp, out);
    impl._world.contactTest(&probe, callback);
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) {
        return World::SequenceOf(*a) < World::SequenceOf(*b);
    });
    return static_cast<int>(out.size());
}

}  // namespace horde
