// Moving the bodies: velocity and forces, sweeps of fast colliders, and pushing dynamic bodies out of what
// they sink into.

#include "engine/physics/PhysicsWorldImpl.h"

namespace horde {

using namespace physics_detail;

namespace {

// Collects every hit of a swept shape (the fraction is never lowered, so Bullet reports them all).
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    SweepCallback(const uint32_t* layerMasks, const Proxy& self, const Vec3& from, const Vec3& to,
                  std::vector<SweepHit>& hits)
        : layerMasks(layerMasks), self(self), from(from), to(to), hits(hits) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Proxy& other = ProxyOf(proxy);
        if (Relation(self, other, layerMasks) == PairKind::None) return false;
        // A bullet's sweep through a crowd meets many boxes; only shapes whose bounding balls come within
        // reach of the swept ball are cast against.
        const Vec3 path = to - from;
        const float length2 = glm::dot(path, path);
        const float t =
            length2 > 0 ? std::clamp(glm::dot(other.position - from, path) / length2, 0.0f, 1.0f) : 0;
        const Vec3 gap = other.position - (from + path * t);
        const float reach = self.boundRadius + other.boundRadius + kSweepReachSlack;
        return glm::dot(gap, gap) <= reach * reach;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hits.push_back(
            {&ProxyOf(r.m_hitCollisionObject), r.m_hitFraction, FromBt(n), FromBt(r.m_hitPointLocal)});
        return m_closestHitFraction;
    }
    const uint32_t* layerMasks;
    const Proxy& self;
    Vec3 from;  // the swept collider's centre before and after the motion, world units
    Vec3 to;
    std::vector<SweepHit>& hits;
};

}  // namespace

void PhysicsWorld::Impl::Integrate(float dt) {
    _swept.clear();
    _contacts.clear();
    const Vec3 gravity = _owner._gravity;
    for (Rigidbody* body : _bodies) {
        Rigidbody& b = *body;
        Vec3 acceleration = b._pendingAcceleration;
        if (!b._isKinematic && b._useGravity) acceleration += gravity;
        b._velocity += b._pendingVelocityChange + acceleration * dt;
        b._pendingAcceleration = Vec3(0);
        b._pendingVelocityChange = Vec3(0);

        Transform& t = b.transform();
        Vec3 p0 = t.position();
        Quat q0 = t.rotation();
        Vec3 d = b._velocity * dt;
        Quat q1 = q0;
        if (b._angularVelocity != Vec3(0)) {
            Vec3 w = b._angularVelocity;
            q1 = glm::normalize(q0 + (Quat(0, w.x, w.y, w.z) * q0) * (0.5f * dt));
        }
        if (d == Vec3(0) && q1 == q0) continue;
        float fraction = d == Vec3(0) ? 1.0f : Sweep(b, p0, q0, d, q1);
        t.SetPosition(p0 + d * fraction);
        if (q1 != q0) t.SetRotation(q1);
    }
    for (Rigidbody* body : _bodies)
        for (Collider* c : body->_colliders) Sync(*_proxies[static_cast<size_t>(c->_proxy)]);
}

void PhysicsWorld::Impl::CastShape(btConvexShape& shape, const btTransform& from, const btTransform& to,
                                   uint32_t layers, btCollisionWorld::ConvexResultCallback& callback) {
    if ((to.getOrigin() - from.getOrigin()).length2() > kShortRay * kShortRay) {
        _world.convexSweepTest(&shape, from, to, callback);
        return;
    }
    // As Bullet's sweep does, but the candidates are found by the box around the whole motion, which for a
    // step's short motion is cheaper than Bullet's walk of the trees along the ray with the shape's box.
    btVector3 linear, angular;
    btTransformUtil::calculateVelocity(from, to, 1.0f, linear, angular);
    btTransform turn;
    turn.setIdentity();
    turn.setRotation(from.getRotation());
    btVector3 shapeLow, shapeHigh;
    shape.calculateTemporalAabb(turn, btVector3(0, 0, 0), angular, 1.0f, shapeLow, shapeHigh);
    btVector3 low = from.getOrigin();
    btVector3 high = from.getOrigin();
    low.setMin(to.getOrigin());
    high.setMax(to.getOrigin());
    const btDbvtVolume box = btDbvtVolume::FromMM(low + shapeLow, high + shapeHigh);
    _broadphase.ForEachProxyIn(box, layers, [&](btBroadphaseProxy* proxy) {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!callback.needsCollision(proxy)) return;
        btCollisionWorld::objectQuerySingle(&shape, from, to, object, object->getCollisionShape(),
                                            object->getWorldTransform(), callback, 0);
    });
}

// Sweeps the body's colliders along this step's motion (only those moving farther than about half their
// size). Records first contacts in _swept and returns how much of the motion the body may make: a dynamic
// body stops just short of the first solid collider in its way, a kinematic one goes on through.
float PhysicsWorld::Impl::Sweep(Rigidbody& body, const Vec3& p0, const Quat& q0, const Vec3& d,
                                const Quat& q1) {
    float length = glm::length(d);
    btTransform before(ToBt(q0), ToBt(p0));
    btTransform after(ToBt(q1), ToBt(p0 + d));
    btTransform motion = after * before.inverse();
    _bodyHits.clear();
    _bodyHitSelf.clear();
    for (Collider* c : body._colliders) {
        Proxy& self = *_proxies[static_cast<size_t>(c->_proxy)];
        if (length <= self.sweepThreshold) continue;
        const btTransform& from = self.object.getWorldTransform();
        btTransform to = motion * from;
        _sweepHits.clear();
        SweepCallback callback(_layerMasks, self, FromBt(from.getOrigin()), FromBt(to.getOrigin()),
                               _sweepHits);
        CastShape(*self.shape, from, to, _layerMasks[self.layer], callback);
        for (SweepHit& hit : _sweepHits) {
            float nl = glm::length(hit.normal);
            Vec3 approximate = nl > 0 ? hit.normal / nl : -d / length;
            if (glm::dot(approximate, d) > 0) approximate = -approximate;  // facing the mover
            hit.normal = SurfaceNormal(*hit.other, hit.point, approximate);
            _bodyHits.push_back(hit);
            _bodyHitSelf.push_back(&self);
        }
    }
    if (_bodyHits.empty()) return 1.0f;

    bool stopped = false;
    float stop = 1.0f;
    Vec3 stopNormal(0);
    if (!body._isKinematic) {
        for (size_t i = 0; i < _bodyHits.size(); ++i) {
            if (Relation(*_bodyHitSelf[i], *_bodyHits[i].other) != PairKind::Collision) continue;
            if (!stopped || _bodyHits[i].fraction < stop) {
                stopped = true;
                stop = _bodyHits[i].fraction;
                stopNormal = _bodyHits[i].normal;
            }
        }
    }
    Vec3 velocity = body._velocity;
    for (size_t i = 0; i < _bodyHits.size(); ++i) {
        const SweepHit& hit = _bodyHits[i];
        if (hit.fraction > stop) continue;
        Proxy& self = *_bodyHitSelf[i];
        PairKind kind = Relation(self, *hit.other);
        Contact contact;
        contact.point = hit.point;
        contact.normal = hit.normal;  // towards self
        contact.velocityA = velocity;
        contact.velocityB = hit.other->body ? hit.other->body->_velocity : Vec3(0);
        contact.swept = true;
        _swept.push_back(MakeRecord(self, *hit.other, kind, contact));
    }
    if (!stopped) return 1.0f;
    float into = glm::dot(body._velocity, stopNormal);
    if (into < 0) body._velocity -= stopNormal * into;
    return std::max(0.0f, stop - kSweepBackOff / length);
}

// Pushes dynamic bodies out of the solid colliders they sink into and takes away the velocity that drives
// them in (no bounce, no friction). Per body, the pushes of several contacts along one normal do not add up.
void PhysicsWorld::Impl::Respond() {
    bool any = false;
    for (const PairRecord& r : _found) {
        if (r.contact < 0) continue;
        const Contact& contact = _contacts[static_cast<size_t>(r.contact)];
        if (contact.depth <= 0) continue;
        Rigidbody* ba = r.a->_attached;
        Rigidbody* bb = r.b->_attached;
        float wa = ba && !ba->_isKinematic ? 1.0f / ba->_mass : 0.0f;
        float wb = bb && !bb->_isKinematic ? 1.0f / bb->_mass : 0.0f;
        if (wa + wb <= 0) continue;
        if (!any) {
            for (Rigidbody* body : _bodies) body->_correction = Vec3(0);
            any = true;
        }
        Vec3 n = contact.normal;
        auto push = [](Rigidbody* body, const Vec3& normal, float distance) {
            if (!body || distance <= 0) return;
            float have = glm::dot(body->_correction, normal);
            if (have < distance) body->_correction += normal * (distance - have);
        };
        push(ba, n, contact.depth * wa / (wa + wb));
        push(bb, -n, contact.depth * wb / (wa + wb));
        Vec3 va = ba ? ba->_velocity : Vec3(0);
        Vec3 vb = bb ? bb->_velocity : Vec3(0);
        float closing = glm::dot(va - vb, n);
        if (closing < 0) {
            float j = -closing / (wa + wb);
            if (wa > 0) ba->_velocity += n * (j * wa);
            if (wb > 0) bb->_velocity -= n * (j * wb);
        }
    }
    if (!any) return;
    for (Rigidbody* body : _bodies) {
        if (body->_correction == Vec3(0)) continue;
        Transform& t = body->transform();
        t.SetPosition(t.position() + body->_correction);
        body->_correction = Vec3(0);
    }
}

}  // namespace horde
