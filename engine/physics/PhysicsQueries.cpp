// Rays and overlap tests, after pushing only the colliders that moved: rays walk Bullet's broadphase and
// test shapes in closed form; overlaps are Bullet's query alone.

#include "engine/physics/PhysicsWorldImpl.h"

namespace horde {

using namespace physics_detail;

namespace {

// Where a segment from `from` along `along` (fraction 0 to 1) first enters the proxy's shape, tested on our
// own poses in closed form: Bullet's general convex cast was most of a crowd's ground probes. A segment that
// starts inside (or on) the shape does not hit it, as a ray cast from inside a collider never does.
bool EnterBall(const Vec3& centre, float radius, const Vec3& from, const Vec3& along, float& fraction) {
    const Vec3 m = from - centre;
    const float c = glm::dot(m, m) - radius * radius;
    if (c <= 0) return false;
    const float b = glm::dot(m, along);
    if (b >= 0) return false;  // heading away from a ball it is outside of
    const float a = glm::dot(along, along);
    const float discriminant = b * b - a * c;
    if (discriminant < 0) return false;
    const float t = (-b - std::sqrt(discriminant)) / a;
    if (!(t >= 0 && t <= 1)) return false;
    fraction = t;
    return true;
}

bool EnterBox(const Vec3& half, const Vec3& from, const Vec3& along, float& fraction) {
    float enter = 0;
    float leave = 1;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        const float o = from[i];
        const float d = along[i];
        if (o < -half[i] || o > half[i]) inside = false;
        if (d == 0) {
            if (o < -half[i] || o > half[i]) return false;
            continue;
        }
        float t0 = (-half[i] - o) / d;
        float t1 = (half[i] - o) / d;
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    if (inside) return false;
    fraction = enter;
    return true;
}

// The capsule is the union of its two end balls and the cylinder between them; from outside all three, the
// first entry into the union is the first entry into any of them. The axis is local coordinate `axis`.
bool EnterCapsule(float radius, float halfLength, int axis, const Vec3& from, const Vec3& along,
                  float& fraction) {
    const float inner = std::clamp(from[axis], -halfLength, halfLength);
    Vec3 nearest(0);
    nearest[axis] = inner;
    const Vec3 gap = from - nearest;
    if (glm::dot(gap, gap) <= radius * radius) return false;
    bool hit = false;
    float best = 2;
    float t = 0;
    Vec3 end(0);
    for (float side : {-halfLength, halfLength}) {
        end[axis] = side;
        if (EnterBall(end, radius, from, along, t) && t < best) {
            best = t;
            hit = true;
        }
    }
    Vec3 fromFlat = from;
    Vec3 alongFlat = along;
    fromFlat[axis] = 0;
    alongFlat[axis] = 0;
    const float a = glm::dot(alongFlat, alongFlat);
    const float c = glm::dot(fromFlat, fromFlat) - radius * radius;
    const float b = glm::dot(fromFlat, alongFlat);
    if (a > 0 && c > 0 && b < 0) {
        const float discriminant = b * b - a * c;
        if (discriminant >= 0) {
            t = (-b - std::sqrt(discriminant)) / a;
            const float at = from[axis] + along[axis] * t;
            if (t >= 0 && t <= 1 && at >= -halfLength && at <= halfLength && t < best) {
                best = t;
                hit = true;
            }
        }
    }
    if (!hit) return false;
    fraction = best;
    return true;
}

bool EnterShape(const Proxy& p, const Vec3& from, const Vec3& along, float& fraction) {
    using Kind = Collider::Shape::Kind;
    switch (p.dims.kind) {
        case Kind::Sphere:
            return EnterBall(p.position, std::max(p.dims.extents.x, kMinExtent), from, along, fraction);
        case Kind::Box: {
            const Quat inverse = glm::conjugate(p.rotation);
            return EnterBox(glm::max(p.dims.extents, Vec3(kMinExtent)), inverse * (from - p.position),
                            inverse * along, fraction);
        }
        case Kind::Capsule: {
            const Quat inverse = glm::conjugate(p.rotation);
            return EnterCapsule(std::max(p.dims.extents.x, kMinExtent), std::max(p.dims.extents.y, 0.0f),
                                p.dims.axis, inverse * (from - p.position), inverse * along, fraction);
        }
    }
    return false;
}

// Walks the broadphase's trees along the ray (as Bullet's own ray test does) and tests each shape in reach
// exactly. Every hit goes into `hits`, or with `closest` only the nearest (equal distances to the older
// collider).
struct RayCallback : btBroadphaseRayCallback {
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
          alongLength2(along.length2()) {
        btVector3 direction = along;
        direction.normalize();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = direction[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = direction.dot(along);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        const Proxy& p = ProxyOf(proxy);
        if (p.parked || !LayerInMask(p.layer, mask) || (!hitTriggers && p.trigger) || !WithinReach(p))
            return true;
        float fraction = 0;
        if (!EnterShape(p, FromBt(from), FromBt(along), fraction)) return true;
        Add(p, fraction);
        return true;
    }
    // Moving colliders' boxes in the broadphase are wide, so most shapes a short ray's box overlaps are far
    // from the ray itself; their bounding balls rule them out before the exact test.
    bool WithinReach(const Proxy& p) const {
        const btVector3 centre = ToBt(p.position);
        btScalar t = alongLength2 > 0 ? (centre - from).dot(along) / alongLength2 : 0;
        t = std::clamp(t, btScalar(0), btScalar(1));
        const btScalar reach = p.boundRadius + kSweepReachSlack;
        return (from + along * t - centre).length2() <= reach * reach;
    }
    void Add(const Proxy& p, float fraction) {
        if (closest && best &&
            (fraction > bestFraction || (fraction == bestFraction && p.sequence > best->sequence)))
            return;
        RaycastHit hit;
        hit.collider = p.owner;
        hit.point = FromBt(from.lerp(to, fraction));
        hit.normal = SurfaceNormal(p, hit.point, FromBt(-along.normalized()));
        hit.distance = fraction * length;
        if (!closest) {
            hits.push_back(hit);
            return;
        }
        hits.clear();
        hits.push_back(hit);
        best = &p;
        bestFraction = fraction;
    }
    int mask;
    bool hitTriggers;
    bool closest;
    btVector3 from;
    btVector3 to;
    float length;
    std::vector<RaycastHit>& hits;
    btVector3 along;
    btScalar alongLength2;
    const Proxy* best = nullptr;
    float bestFraction = 1;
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

void PhysicsWorld::Impl::CastRay(const btVector3& from, const btVector3& to, uint32_t layers,
                                 btBroadphaseRayCallback& callback) {
    if ((to - from).length2() > kShortRay * kShortRay) {
        _broadphase.RayTest(from, to, callback, layers);
        return;
    }
    // A short ray's box is small (a ground probe's is a line), and testing boxes against it is cheaper than
    // Bullet's slab test against the ray at every node; the shapes in it are then tested exactly.
    btVector3 low = from;
    btVector3 high = from;
    low.setMin(to);
    high.setMax(to);
    const btDbvtVolume box = btDbvtVolume::FromMM(low, high);
    _broadphase.ForEachProxyIn(box, layers, [&](btBroadphaseProxy* proxy) { callback.process(proxy); });
}

int PhysicsWorld::RaycastAll(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance, int layerMask,
                             QueryTriggerInteraction triggers) {
    hits.clear();
    btVector3 from, to;
    float distance;
    if (!RaySegment(ray, maxDistance, from, to, distance)) return 0;
    Impl& impl = *_impl;
    impl.SyncMoved();
    RayCallback callback(layerMask, impl.QueryHitsTriggers(triggers), false, from, to, distance, hits);
    impl.CastRay(from, to, static_cast<uint32_t>(layerMask), callback);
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
    std::vector<RaycastHit>& hits = impl._rayScratch;
    hits.clear();
    RayCallback callback(layerMask, impl.QueryHitsTriggers(triggers), true, from, to, distance, hits);
    impl.CastRay(from, to, static_cast<uint32_t>(layerMask), callback);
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
