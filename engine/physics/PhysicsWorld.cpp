#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

static_assert(sizeof(btScalar) == sizeof(float),
              "horde links the single-precision Bullet build: do not define BT_USE_DOUBLE_PRECISION");

namespace horde {

namespace {

// Bullet allocates through its own hook, not operator new; counting there lets benchmarks see its heap
// traffic.
std::atomic<uint64_t> gBulletAllocations{0};
void* CountedAlloc(size_t size) {
    gBulletAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void CountedFree(void* block) {
    std::free(block);
}

constexpr float kMaxRayDistance = 100000.0f;  // what an infinite ray becomes, world units
constexpr float kMinExtent = 1e-4f;           // smallest shape size handed to Bullet, world units
constexpr float kSweepBackOff = 1e-3f;  // gap left between a swept dynamic body and what stopped it, metres
// Bullet's pools for pair algorithms and contact manifolds; beyond them it falls back to the heap, so they
// are sized for a few thousand touching pairs.
constexpr int kBulletPoolSize = 8192;

btVector3 ToBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

bool LayerInMask(int layer, int mask) {
    return ((static_cast<uint32_t>(mask) >> layer) & 1u) != 0;
}

constexpr size_t kShapeStorageSize =
    std::max({sizeof(btSphereShape), sizeof(btBoxShape), sizeof(btCapsuleShape), sizeof(btCapsuleShapeX),
              sizeof(btCapsuleShapeZ)});

// Bullet's side of one registered collider. Slots are reused, so a pooled object switching its collider on
// and off does not build a new one each time.
struct Proxy {
    btCollisionObject object;
    alignas(16) unsigned char shapeStorage[kShapeStorageSize];
    btConvexShape* shape = nullptr;  // constructed in shapeStorage
    Collider* owner = nullptr;       // nullptr while the slot is free
    uint64_t sequence = 0;           // the collider's creation order, the key of its pairs
    // Read from the collider at every sync, so the pair tests of a step do not chase pointers.
    const GameObject* gameObject = nullptr;
    const Rigidbody* body = nullptr;  // kept by Attach
    int layer = 0;
    bool trigger = false;
    float boundRadius = 0;  // of a ball around the shape, world units
    size_t activeSlot = 0;
    bool inWorld = false;
    bool synced = false;
    bool warned = false;
    uint32_t queryStamp = 0;
    float sweepThreshold = 0;  // a step longer than this is swept, world units
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Collider::Shape dims;

    ~Proxy() { DestroyShape(); }
    void DestroyShape() {
        if (shape) shape->~btConvexShape();
        shape = nullptr;
    }
};

Proxy& ProxyOf(const btCollisionObject* object) {
    return *static_cast<Proxy*>(object->getUserPointer());
}

// The outward normal of the proxy's surface at (or very near) a world point. Bullet's convex casts only
// approximate it on curved surfaces, and our three shapes have closed forms. `fallback` if the point is the
// centre.
Vec3 SurfaceNormal(const Proxy& p, const Vec3& point, const Vec3& fallback) {
    Vec3 local = glm::inverse(p.rotation) * (point - p.position);
    Vec3 n(0);
    switch (p.dims.kind) {
        case Collider::Shape::Kind::Sphere:
            n = local;
            break;
        case Collider::Shape::Kind::Box: {
            Vec3 h = glm::max(p.dims.extents, Vec3(kMinExtent));
            int axis = 0;
            float best = -1;
            for (int i = 0; i < 3; ++i) {
                float r = std::abs(local[i]) / h[i];
                if (r > best) {
                    best = r;
                    axis = i;
                }
            }
            n[axis] = local[axis] < 0 ? -1.0f : 1.0f;
            break;
        }
        case Collider::Shape::Kind::Capsule: {
            int a = p.dims.axis;
            float half = std::max(p.dims.extents.y, 0.0f);
            n = local;
            n[a] = local[a] - std::clamp(local[a], -half, half);
            break;
        }
    }
    float len = glm::length(n);
    return len > 1e-6f ? p.rotation * (n / len) : fallback;
}

enum class PairKind : uint8_t { None, Trigger, Collision };
enum class PairState : uint8_t { Enter, Stay, Exit };

// Seen from collider a: the normal points from b towards a.
struct Contact {
    Vec3 point{0};
    Vec3 normal{0};
    float depth = 0;  // penetration, metres; 0 for a swept first contact
    Vec3 velocityA{0};
    Vec3 velocityB{0};
    bool swept = false;
};

// One touching pair, a being the older collider. Kept small: thousands are sorted and merged every step.
struct PairRecord {
    uint64_t seqA = 0;
    uint64_t seqB = 0;
    Collider* a = nullptr;
    Collider* b = nullptr;
    int32_t contact = -1;  // collision pairs: index in this step's contacts
    PairKind kind = PairKind::None;
    PairState state = PairState::Enter;
    bool alive = true;
    bool enteredA = false;  // side a got its enter (so it is owed an exit)
    bool enteredB = false;

    bool operator<(const PairRecord& o) const { return seqA != o.seqA ? seqA < o.seqA : seqB < o.seqB; }
    bool SameKey(const PairRecord& o) const { return seqA == o.seqA && seqB == o.seqB; }
    bool Involves(const Collider& c) const { return a == &c || b == &c; }
};

struct SweepHit {
    Proxy* other = nullptr;
    float fraction = 0;
    Vec3 normal{0};
    Vec3 point{0};
};

// Whether two registered colliders form a pair, and of which kind (the rules in PhysicsWorld.h).
PairKind Relation(const Proxy& a, const Proxy& b, const uint32_t* layerMasks) {
    if (a.gameObject == b.gameObject) return PairKind::None;
    if (a.body && a.body == b.body) return PairKind::None;
    if (((layerMasks[a.layer] >> b.layer) & 1u) == 0) return PairKind::None;
    if (a.trigger || b.trigger) return PairKind::Trigger;
    if (a.body || b.body) return PairKind::Collision;
    return PairKind::None;
}

}  // namespace

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner);
    ~Impl();

    static btDefaultCollisionConstructionInfo ConstructionInfo() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = kBulletPoolSize;
        info.m_defaultMaxCollisionAlgorithmPoolSize = kBulletPoolSize;
        return info;
    }

    PairKind Relation(const Proxy& a, const Proxy& b) const { return horde::Relation(a, b, _layerMasks); }
    bool LayersCollide(int a, int b) const { return ((_layerMasks[a] >> b) & 1u) != 0; }

    void Register(Collider& c);
    void Unregister(Collider& c, bool sendExits);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void Attach(Collider& c, Rigidbody* body);

    void BuildShape(Proxy& p, const Collider::Shape& shape);
    void Sync(Proxy& p);
    void SyncAll();

    void Step(float dt);
    void Integrate(float dt);
    float Sweep(Rigidbody& body, const Vec3& p0, const Quat& q0, const Vec3& d, const Quat& q1);
    bool Touch(btBroadphasePair& pair, Contact& contact);
    void FindContacts();
    void Respond();
    void BuildEvents();
    void Deliver();
    struct EndedPair {
        PairRecord record;
        ObjectId a;
        ObjectId b;
    };
    // Ids taken while the pair was alive: an earlier exit handler may have destroyed either collider since.
    void DeliverExit(const EndedPair& ended);
    void CompactPairs();
    PairRecord MakeRecord(Proxy& p0, Proxy& p1, PairKind kind, Contact contact);

    bool QueryHitsTriggers(QueryTriggerInteraction triggers) const {
        return triggers == QueryTriggerInteraction::UseGlobal ? _owner._queriesHitTriggers
                                                              : triggers == QueryTriggerInteraction::Collide;
    }

    PhysicsWorld& _owner;
    // Declaration order is destruction order reversed: the collision world goes first, while the objects it
    // still refers to, the broadphase and the dispatcher exist.
    btDefaultCollisionConfiguration _configuration;
    btCollisionDispatcher _dispatcher;
    btDbvtBroadphase _broadphase;
    std::vector<std::unique_ptr<Proxy>> _proxies;
    btCollisionWorld _world;

    std::vector<int32_t> _freeProxies;
    std::vector<int32_t> _active;     // slots of registered colliders
    std::vector<Rigidbody*> _bodies;  // enabled bodies in creation order
    uint32_t _layerMasks[32];
    uint32_t _queryStamp = 0;

    // Touching pairs after the last delivered step, sorted by key. Pairs ended between steps are marked dead
    // and dropped at the next step.
    std::vector<PairRecord> _pairs;
    // This step's messages while they are delivered (the touching set of record during delivery).
    std::vector<PairRecord> _events;
    bool _delivering = false;
    std::vector<PairRecord> _found;  // touching this step, sorted by key
    std::vector<PairRecord> _swept;  // first contacts found by sweeps this step
    std::vector<Contact> _contacts;  // of this step's collision pairs, seen from their collider a
    std::vector<SweepHit> _sweepHits;
    std::vector<SweepHit> _bodyHits;
    std::vector<Proxy*> _bodyHitSelf;
    btManifoldArray _manifolds;
    std::vector<Collider*> _colliderScratch;
    std::vector<RaycastHit> _rayScratch;
};

namespace {

// Collects every hit of a swept shape (the fraction is never lowered, so Bullet reports them all).
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    SweepCallback(const uint32_t* layerMasks, const Proxy& self, std::vector<SweepHit>& hits)
        : layerMasks(layerMasks), self(self), hits(hits) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Proxy& other = ProxyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return Relation(self, other, layerMasks) != PairKind::None;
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
    std::vector<SweepHit>& hits;
};

struct RayCallback : btCollisionWorld::RayResultCallback {
    RayCallback(int mask, bool hitTriggers, const btVector3& from, const btVector3& to, float length,
                std::vector<RaycastHit>& hits)
        : mask(mask), hitTriggers(hitTriggers), from(from), to(to), length(length), hits(hits) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Proxy& p = ProxyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return LayerInMask(p.layer, mask) && (hitTriggers || !p.trigger);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        Proxy& p = ProxyOf(r.m_collisionObject);
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.length2() > 0) n.normalize();
        RaycastHit hit;
        hit.collider = p.owner;
        hit.point = FromBt(from.lerp(to, r.m_hitFraction));
        hit.normal = SurfaceNormal(p, hit.point, FromBt(n));
        hit.distance = r.m_hitFraction * length;
        hits.push_back(hit);
        return m_closestHitFraction;
    }
    int mask;
    bool hitTriggers;
    btVector3 from;
    btVector3 to;
    float length;
    std::vector<RaycastHit>& hits;
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const btCollisionObject& probe, int mask, bool hitTriggers, uint32_t stamp,
                    std::vector<Collider*>& out)
        : probe(probe), mask(mask), hitTriggers(hitTriggers), stamp(stamp), out(out) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Proxy& p = ProxyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return LayerInMask(p.layer, mask) && (hitTriggers || !p.trigger);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() > 0) return 0;
        const btCollisionObject* other =
            w0->getCollisionObject() == &probe ? w1->getCollisionObject() : w0->getCollisionObject();
        Proxy& p = ProxyOf(other);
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

// --- set-up ---

PhysicsWorld::Impl::Impl(PhysicsWorld& owner)
    : _owner(owner),
      _configuration(ConstructionInfo()),
      _dispatcher(&_configuration),
      _world(&_dispatcher, &_broadphase, &_configuration) {
    std::fill(std::begin(_layerMasks), std::end(_layerMasks), ~0u);
    _world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
    // Objects are destroyed before the engine's services, so nothing should be left; let go of whatever is.
    for (int32_t slot : _active) {
        Proxy& p = *_proxies[static_cast<size_t>(slot)];
        if (p.inWorld) _world.removeCollisionObject(&p.object);
        p.inWorld = false;
        p.owner->_proxy = -1;
        p.owner->_attached = nullptr;
    }
    for (Rigidbody* body : _bodies) {
        body->_registered = false;
        body->_colliders.clear();
    }
}

PhysicsWorld::PhysicsWorld() {
    // Process-wide and idempotent; both ends are malloc and free, so blocks from before the switch free fine.
    btAlignedAllocSetCustom(CountedAlloc, CountedFree);
    _impl = std::make_unique<Impl>(*this);
}

PhysicsWorld::~PhysicsWorld() = default;

uint64_t PhysicsWorld::bulletAllocations() {
    return gBulletAllocations.load(std::memory_order_relaxed);
}

// --- rules ---

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    assert(layerA >= 0 && layerA < 32 && layerB >= 0 && layerB < 32 && "layers are 0..31");
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) return;
    uint32_t* masks = _impl->_layerMasks;
    if (collide) {
        masks[layerA] |= 1u << layerB;
        masks[layerB] |= 1u << layerA;
    } else {
        masks[layerA] &= ~(1u << layerB);
        masks[layerB] &= ~(1u << layerA);
    }
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
    assert(layerA >= 0 && layerA < 32 && layerB >= 0 && layerB < 32 && "layers are 0..31");
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) return false;
    return _impl->LayersCollide(layerA, layerB);
}

// --- registration ---

void PhysicsWorld::Register(Collider& collider) {
    _impl->Register(collider);
}
void PhysicsWorld::Unregister(Collider& collider) {
    _impl->Unregister(collider, true);
}
void PhysicsWorld::Forget(Collider& collider) {
    _impl->Unregister(collider, false);
}
void PhysicsWorld::AddBody(Rigidbody& body) {
    _impl->AddBody(body);
}
void PhysicsWorld::RemoveBody(Rigidbody& body) {
    _impl->RemoveBody(body);
}

void PhysicsWorld::Impl::Register(Collider& c) {
    if (c._proxy >= 0) return;
    int32_t slot;
    if (!_freeProxies.empty()) {
        slot = _freeProxies.back();
        _freeProxies.pop_back();
    } else {
        slot = static_cast<int32_t>(_proxies.size());
        _proxies.push_back(std::make_unique<Proxy>());
    }
    Proxy& p = *_proxies[static_cast<size_t>(slot)];
    p.owner = &c;
    p.body = nullptr;
    p.sequence = World::SequenceOf(c);
    p.synced = false;
    p.warned = false;
    c._proxy = slot;
    Attach(c, c.FindEnabledBody());
    Sync(p);
    p.object.setUserPointer(&p);
    p.object.setUserIndex(slot);
    _world.addCollisionObject(&p.object, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    p.inWorld = true;
    p.activeSlot = _active.size();
    _active.push_back(slot);
}

void PhysicsWorld::Impl::Unregister(Collider& c, bool sendExits) {
    if (c._proxy < 0) return;
    int32_t slot = c._proxy;
    Proxy& p = *_proxies[static_cast<size_t>(slot)];
    if (p.inWorld) _world.removeCollisionObject(&p.object);
    p.inWorld = false;
    Attach(c, nullptr);
    int32_t last = _active.back();
    _active[p.activeSlot] = last;
    _proxies[static_cast<size_t>(last)]->activeSlot = p.activeSlot;
    _active.pop_back();
    p.owner = nullptr;
    _freeProxies.push_back(slot);
    c._proxy = -1;

    // End its pairs before telling anyone, so that a handler that looks at the world (or ends more pairs)
    // sees it gone; the exits go out from a copy.
    std::vector<PairRecord>& list = _delivering ? _events : _pairs;
    std::vector<EndedPair> ended;
    for (PairRecord& r : list) {
        if (!r.alive || !r.Involves(c)) continue;
        r.alive = false;
        if (sendExits && r.kind == PairKind::Trigger && (r.enteredA || r.enteredB))
            ended.push_back({r, r.a->Id(), r.b->Id()});
    }
    for (const EndedPair& e : ended) DeliverExit(e);
}

void PhysicsWorld::Impl::Attach(Collider& c, Rigidbody* body) {
    if (c._attached == body) return;
    if (c._attached) std::erase(c._attached->_colliders, &c);
    c._attached = body;
    if (body) body->_colliders.push_back(&c);
    if (c._proxy >= 0) _proxies[static_cast<size_t>(c._proxy)]->body = body;
}

void PhysicsWorld::Impl::AddBody(Rigidbody& body) {
    if (body._registered) return;
    body._registered = true;
    auto at = std::lower_bound(
        _bodies.begin(), _bodies.end(), &body,
        [](const Rigidbody* a, const Rigidbody* b) { return World::SequenceOf(*a) < World::SequenceOf(*b); });
    _bodies.insert(at, &body);
    // Colliders below it that were static (or on an outer body) now move with it.
    _colliderScratch.clear();
    body.gameObject().GetComponentsInChildren<Collider>(_colliderScratch);
    for (Collider* c : _colliderScratch)
        if (c->_proxy >= 0) Attach(*c, c->FindEnabledBody());
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody& body) {
    if (!body._registered) return;
    body._registered = false;
    std::erase(_bodies, &body);
    _colliderScratch.assign(body._colliders.begin(), body._colliders.end());
    for (Collider* c : _colliderScratch) {
        Rigidbody* next = c->FindEnabledBody();
        Attach(*c, next == &body ? nullptr : next);
    }
    body._colliders.clear();
}

// --- transforms ---

void PhysicsWorld::Impl::BuildShape(Proxy& p, const Collider::Shape& s) {
    p.DestroyShape();
    switch (s.kind) {
        case Collider::Shape::Kind::Sphere: {
            float r = std::max(s.extents.x, kMinExtent);
            p.shape = new (p.shapeStorage) btSphereShape(r);
            p.sweepThreshold = 0.5f * r;
            p.boundRadius = r;
            break;
        }
        case Collider::Shape::Kind::Box: {
            Vec3 h = glm::max(s.extents, Vec3(kMinExtent));
            p.shape = new (p.shapeStorage) btBoxShape(ToBt(h));
            p.sweepThreshold = 0.5f * std::min({h.x, h.y, h.z});
            p.boundRadius = glm::length(h);
            break;
        }
        case Collider::Shape::Kind::Capsule: {
            float r = std::max(s.extents.x, kMinExtent);
            float straight = 2.0f * std::max(s.extents.y, 0.0f);
            if (s.axis == 0) {
                p.shape = new (p.shapeStorage) btCapsuleShapeX(r, straight);
            } else if (s.axis == 2) {
                p.shape = new (p.shapeStorage) btCapsuleShapeZ(r, straight);
            } else {
                p.shape = new (p.shapeStorage) btCapsuleShape(r, straight);
            }
            p.sweepThreshold = 0.5f * r;
            p.boundRadius = r + 0.5f * straight;
            break;
        }
    }
    p.object.setCollisionShape(p.shape);
    p.dims = s;
}

void PhysicsWorld::Impl::Sync(Proxy& p) {
    Collider& c = *p.owner;
    p.gameObject = &c.gameObject();
    p.layer = p.gameObject->layer();
    p.trigger = c.isTrigger();
    const Transform& t = c.transform();
    Vec3 position = Vec3(t.localToWorldMatrix() * Vec4(c.center(), 1.0f));
    Quat rotation = t.rotation();
    Collider::Shape shape = c.WorldShape(t.lossyScale());
    if (!Finite(position) || !Finite(rotation) || !Finite(shape.extents)) {
        // Bullet would switch the object off for good; keep the last good pose instead.
        if (!p.warned)
            Log::Warning("collider on '{}' has a non-finite pose or size; it stays where it was", c.name());
        p.warned = true;
        if (p.synced) return;
        position = Vec3(0);
        rotation = Quat(1, 0, 0, 0);
        shape.extents = Vec3(kMinExtent);
    }
    bool shapeChanged = !p.synced || !(shape == p.dims);
    if (shapeChanged) BuildShape(p, shape);
    if (!shapeChanged && position == p.position && rotation == p.rotation) return;
    p.object.setWorldTransform(btTransform(ToBt(rotation), ToBt(position)));
    p.position = position;
    p.rotation = rotation;
    p.synced = true;
    if (p.inWorld) _world.updateSingleAabb(&p.object);
}

void PhysicsWorld::Impl::SyncAll() {
    for (int32_t slot : _active) Sync(*_proxies[static_cast<size_t>(slot)]);
}

void PhysicsWorld::SyncTransforms() {
    _impl->SyncAll();
}

// --- the step ---

void PhysicsWorld::OnFixedStep(float fixedDeltaTime) {
    _impl->Step(fixedDeltaTime);
}

void PhysicsWorld::Impl::Step(float dt) {
    CompactPairs();
    SyncAll();
    Integrate(dt);
    _world.computeOverlappingPairs();
    FindContacts();
    Respond();
    BuildEvents();
    Deliver();
}

void PhysicsWorld::Impl::CompactPairs() {
    std::erase_if(_pairs, [](const PairRecord& r) { return !r.alive; });
}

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
        SweepCallback callback(_layerMasks, self, _sweepHits);
        _world.convexSweepTest(self.shape, from, to, callback);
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

PairRecord PhysicsWorld::Impl::MakeRecord(Proxy& p0, Proxy& p1, PairKind kind, Contact contact) {
    PairRecord r;
    r.kind = kind;
    if (p0.sequence < p1.sequence) {
        r.seqA = p0.sequence;
        r.seqB = p1.sequence;
        r.a = p0.owner;
        r.b = p1.owner;
    } else {
        r.seqA = p1.sequence;
        r.seqB = p0.sequence;
        r.a = p1.owner;
        r.b = p0.owner;
        contact.normal = -contact.normal;
        std::swap(contact.velocityA, contact.velocityB);
    }
    if (kind == PairKind::Collision) {
        r.contact = static_cast<int32_t>(_contacts.size());
        _contacts.push_back(contact);
    }
    return r;
}

// Runs Bullet's narrow phase on one broadphase pair from scratch (the manifold is emptied first, so old
// points cannot keep a pair touching). The contact is seen from the pair's first object.
bool PhysicsWorld::Impl::Touch(btBroadphasePair& pair, Contact& contact) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    btCollisionObjectWrapper w0(nullptr, o0->getCollisionShape(), o0, o0->getWorldTransform(), -1, -1);
    btCollisionObjectWrapper w1(nullptr, o1->getCollisionShape(), o1, o1->getWorldTransform(), -1, -1);
    if (!pair.m_algorithm)
        pair.m_algorithm = _dispatcher.findAlgorithm(&w0, &w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    if (!pair.m_algorithm) return false;
    _manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(_manifolds);
    for (int i = 0; i < _manifolds.size(); ++i) _manifolds[i]->clearManifold();
    btManifoldResult result(&w0, &w1);
    pair.m_algorithm->processCollision(&w0, &w1, _world.getDispatchInfo(), &result);
    _manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(_manifolds);
    float deepest = 0;
    bool touching = false;
    for (int i = 0; i < _manifolds.size(); ++i) {
        btPersistentManifold* m = _manifolds[i];
        bool flipped = m->getBody0() != o0;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& cp = m->getContactPoint(k);
            float distance = cp.getDistance();
            if (distance > 0 || (touching && distance >= deepest)) continue;
            touching = true;
            deepest = distance;
            // Bullet's normal sits on body B and points at body A of the manifold.
            Vec3 n = FromBt(cp.m_normalWorldOnB);
            contact.normal = flipped ? -n : n;
            contact.point = 0.5f * (FromBt(cp.getPositionWorldOnA()) + FromBt(cp.getPositionWorldOnB()));
            contact.depth = -distance;
        }
    }
    return touching;
}

void PhysicsWorld::Impl::FindContacts() {
    _found.clear();
    btBroadphasePairArray& pairs = _world.getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        btBroadphasePair& pair = pairs[i];
        Proxy& p0 = ProxyOf(static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject));
        Proxy& p1 = ProxyOf(static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject));
        PairKind kind = Relation(p0, p1);
        if (kind == PairKind::None) continue;
        // The broadphase boxes are padded and catch diagonal neighbours; most of those are too far apart for
        // their bounding balls to meet, and Bullet never needs to look at them.
        float reach = p0.boundRadius + p1.boundRadius;
        if (glm::dot(p0.position - p1.position, p0.position - p1.position) > reach * reach) continue;
        Contact contact;
        if (!Touch(pair, contact)) continue;
        const Rigidbody* b0 = p0.owner->_attached;
        const Rigidbody* b1 = p1.owner->_attached;
        contact.velocityA = b0 ? b0->_velocity : Vec3(0);
        contact.velocityB = b1 ? b1->_velocity : Vec3(0);
        _found.push_back(MakeRecord(p0, p1, kind, contact));
    }
    _found.insert(_found.end(), _swept.begin(), _swept.end());
    std::sort(_found.begin(), _found.end());
    // A pair both swept and still touching at the end keeps the swept first contact for its message and the
    // end penetration for the push.
    size_t out = 0;
    for (size_t i = 0; i < _found.size(); ++i) {
        if (out > 0 && _found[out - 1].SameKey(_found[i])) {
            PairRecord& kept = _found[out - 1];
            const PairRecord& other = _found[i];
            if (kept.contact >= 0 && other.contact >= 0) {
                Contact& k = _contacts[static_cast<size_t>(kept.contact)];
                const Contact& o = _contacts[static_cast<size_t>(other.contact)];
                float depth = std::max(k.depth, o.depth);
                if (o.swept && !k.swept) k = o;
                k.depth = depth;
            }
            continue;
        }
        if (out != i) _found[out] = _found[i];
        ++out;
    }
    _found.resize(out);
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

void PhysicsWorld::Impl::BuildEvents() {
    _events.clear();
    size_t i = 0, j = 0;
    while (i < _pairs.size() || j < _found.size()) {
        bool takeOld = j == _found.size() || (i < _pairs.size() && _pairs[i] < _found[j]);
        bool takeNew = i == _pairs.size() || (j < _found.size() && _found[j] < _pairs[i]);
        if (takeOld) {
            _events.push_back(_pairs[i++]);
            _events.back().state = PairState::Exit;
        } else if (takeNew) {
            _events.push_back(_found[j++]);
            _events.back().state = PairState::Enter;
        } else if (_pairs[i].kind == _found[j].kind) {
            PairRecord r = _found[j++];
            r.state = PairState::Stay;
            r.enteredA = _pairs[i].enteredA;
            r.enteredB = _pairs[i].enteredB;
            ++i;
            _events.push_back(r);
        } else {
            // isTrigger changed while touching: the old kind of contact ends, the new one begins.
            _events.push_back(_pairs[i++]);
            _events.back().state = PairState::Exit;
            _events.push_back(_found[j++]);
            _events.back().state = PairState::Enter;
        }
    }
}

void PhysicsWorld::Impl::DeliverExit(const EndedPair& e) {
    const PairRecord& r = e.record;
    if (r.kind != PairKind::Trigger) return;
    auto bothAlive = [&] { return Object::IsAlive(e.a) && Object::IsAlive(e.b); };
    if (r.enteredA && bothAlive()) r.a->gameObject().SendTriggerExit(*r.b);
    if (r.enteredB && bothAlive()) r.b->gameObject().SendTriggerExit(*r.a);
}

// Handlers may disable, destroy or create colliders: the list does not grow during delivery (new colliders
// wait for the next step), entries that end are marked dead, and each side is checked again before it is
// called.
void PhysicsWorld::Impl::Deliver() {
    _delivering = true;
    for (PairState pass : {PairState::Exit, PairState::Enter, PairState::Stay}) {
        for (size_t i = 0; i < _events.size(); ++i) {
            if (!_events[i].alive || _events[i].state != pass) continue;
            Collider* a = _events[i].a;
            Collider* b = _events[i].b;
            if (pass == PairState::Exit) {
                _events[i].alive = false;
                DeliverExit({_events[i], a->Id(), b->Id()});
                continue;
            }
            if (_events[i].kind == PairKind::Trigger) {
                if (pass == PairState::Enter) {
                    _events[i].enteredA = true;
                    a->gameObject().SendTriggerEnter(*b);
                    if (!_events[i].alive) continue;
                    _events[i].enteredB = true;
                    b->gameObject().SendTriggerEnter(*a);
                } else {
                    a->gameObject().SendTriggerStay(*b);
                    if (!_events[i].alive) continue;
                    b->gameObject().SendTriggerStay(*a);
                }
            } else if (pass == PairState::Enter) {
                Contact c = _contacts[static_cast<size_t>(_events[i].contact)];
                Collision toA{b, b->_attached, c.point, c.normal, c.velocityB - c.velocityA};
                a->gameObject().SendCollisionEnter(toA);
                if (!_events[i].alive) continue;
                Collision toB{a, a->_attached, c.point, -c.normal, c.velocityA - c.velocityB};
                b->gameObject().SendCollisionEnter(toB);
            }
        }
    }
    _delivering = false;
    std::erase_if(_events, [](const PairRecord& r) { return !r.alive || r.state == PairState::Exit; });
    _pairs.swap(_events);
    _events.clear();
}

// --- queries ---

int PhysicsWorld::RaycastAll(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance, int layerMask,
                             QueryTriggerInteraction triggers) {
    hits.clear();
    float length = glm::length(ray.direction);
    if (!(length > 0) || !std::isfinite(length) || !Finite(ray.origin)) return 0;
    float distance = std::min(maxDistance, kMaxRayDistance);
    if (!(distance > 0)) return 0;
    Impl& impl = *_impl;
    impl.SyncAll();
    Vec3 direction = ray.direction / length;
    btVector3 from = ToBt(ray.origin);
    btVector3 to = ToBt(ray.origin + direction * distance);
    RayCallback callback(layerMask, impl.QueryHitsTriggers(triggers), from, to, distance, hits);
    impl._world.rayTest(from, to, callback);
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return World::SequenceOf(*a.collider) < World::SequenceOf(*b.collider);
    });
    return static_cast<int>(hits.size());
}

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                           QueryTriggerInteraction triggers) {
    std::vector<RaycastHit>& hits = _impl->_rayScratch;
    if (RaycastAll(ray, hits, maxDistance, layerMask, triggers) == 0) return false;
    hit = hits.front();
    return true;
}

int PhysicsWorld::OverlapSphere(const Vec3& center, float radius, int layerMask, std::vector<Collider*>& out,
                                QueryTriggerInteraction triggers) {
    out.clear();
    if (!(radius >= 0) || !std::isfinite(radius) || !Finite(center)) return 0;
    Impl& impl = *_impl;
    impl.SyncAll();
    btSphereShape shape(std::max(radius, kMinExtent));
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCallback callback(probe, layerMask, impl.QueryHitsTriggers(triggers), ++impl._queryStamp, out);
    impl._world.contactTest(&probe, callback);
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) {
        return World::SequenceOf(*a) < World::SequenceOf(*b);
    });
    return static_cast<int>(out.size());
}

size_t PhysicsWorld::colliderCount() const {
    return _impl->_active.size();
}
size_t PhysicsWorld::bodyCount() const {
    return _impl->_bodies.size();
}
size_t PhysicsWorld::touchingPairCount() const {
    const auto& list = _impl->_delivering ? _impl->_events : _impl->_pairs;
    return static_cast<size_t>(std::count_if(
        list.begin(), list.end(), [](const PairRecord& r) { return r.alive && r.state != PairState::Exit; }));
}

}  // namespace horde
