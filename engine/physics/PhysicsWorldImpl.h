#pragma once

// The physics world's side of Bullet, shared by its source files (never included outside engine/physics):
// - PhysicsWorld.cpp: set-up, the layer rules, registering colliders and bodies, the step in order;
// - PhysicsSync.cpp: shapes and poses pushed to Bullet, only for what moved;
// - PhysicsMotion.cpp: moving the bodies (sweeps) and pushing them out of what they sink into;
// - PhysicsContacts.cpp: the touching pairs of a step, their diff with the last step and the messages;
// - PhysicsQueries.cpp: rays and overlap tests;
// - PhysicsBroadphase.cpp: the trees of boxes, one per layer, and the pairs of overlapping boxes.

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace horde::physics_detail {

inline constexpr float kMaxRayDistance = 100000.0f;  // what an infinite ray becomes, world units
inline constexpr float kMinExtent = 1e-4f;           // smallest shape size handed to Bullet, world units
inline constexpr float kSweepBackOff = 1e-3f;  // gap left between a swept dynamic body and what stopped it, m
// Slack (world units) on the bounding-ball test that picks what a sweep is cast against: rounding only.
inline constexpr float kSweepReachSlack = 0.01f;
// Bullet's pools for pair algorithms and contact manifolds; beyond them it falls back to the heap, so they
// are sized for a few thousand touching pairs.
inline constexpr int kBulletPoolSize = 8192;
// How far (world units) a moving collider's box in the broadphase reaches beyond its shape. A collider looks
// for new pairs only when its shape leaves that box: with Bullet's 5 cm, a crowd walking at 5 units/s did
// that at every step for every collider, which was half of a busy step. Wider boxes make it rarer but pair up
// colliders that are far apart, each pair looked at every step (rejected on their bounding balls before any
// exact test; the exact tests decide every contact as before). Since each layer has its tree, putting a box
// back is cheap enough that a metre (every twelve steps or so for a walker) beats two, whose boxes paired
// each walker of a dense crowd with many more far neighbours.
inline constexpr float kBroadphaseMargin = 1.0f;
// A collider that has not moved since it was placed (a wall, a sensor, one only resized) keeps Bullet's own
// 5 cm: wide boxes on still colliders only add pairs. The wide box comes with its first move.
inline constexpr float kStillMargin = 0.05f;
// Rays up to this long (world units) find their candidates by their bounding box rather than Bullet's ray
// walk.
inline constexpr float kShortRay = 4.0f;

inline btVector3 ToBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool Finite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
inline bool LayerInMask(int layer, int mask) {
    return ((static_cast<uint32_t>(mask) >> layer) & 1u) != 0;
}

inline constexpr size_t kShapeStorageSize =
    std::max({sizeof(btSphereShape), sizeof(btBoxShape), sizeof(btCapsuleShape), sizeof(btCapsuleShapeX),
              sizeof(btCapsuleShapeZ)});

// Bullet's side of one collider. A collider keeps its proxy from its first OnEnable to its destruction: while
// it is disabled (or its object inactive) the proxy is parked, still in Bullet's world but filtered out of
// pairs and queries, so pooled objects switch on and off without building anything.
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
    bool parked = false;
    float boundRadius = 0;  // of a ball around the shape, world units
    size_t activeSlot = 0;
    int32_t nextOnTransform = -1;  // the next active proxy following the same transform (its watch token)
    bool inWorld = false;
    bool synced = false;
    bool moving = false;  // moved since it was placed: its broadphase box is the wide one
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

inline Proxy& ProxyOf(const btCollisionObject* object) {
    return *static_cast<Proxy*>(object->getUserPointer());
}
inline Proxy& ProxyOf(const btBroadphaseProxy* proxy) {
    return ProxyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

// The outward normal of the proxy's surface at (or very near) a world point. Bullet's convex casts only
// approximate it on curved surfaces, and our three shapes have closed forms. `fallback` if the point is the
// centre.
Vec3 SurfaceNormal(const Proxy& p, const Vec3& point, const Vec3& fallback);

// The broadphase: two trees of boxes per layer, one of the colliders that never moved (the ground, walls,
// sensors standing where they were placed) and one of those that move. A box that leaves its padded box is
// put back in its own layer's tree of movers and looks for new pairs only in the trees of the layers its
// layer meets; the still trees, never rebuilt by a move, stay tight for the queries that walk them. With one
// tree of every layer, that walk met every overlapping box (the crowd's wide sensors, each other's bodies)
// and the layer rules threw most of them away afterwards, which was a third of a crowded step. A parked proxy
// (filter group 0) sits in no tree, so nothing walks past it.
class LayeredBroadphase final : public btBroadphaseInterface {
public:
    LayeredBroadphase() { _stack.reserve(64); }
    ~LayeredBroadphase() override = default;
    LayeredBroadphase(const LayeredBroadphase&) = delete;
    LayeredBroadphase& operator=(const LayeredBroadphase&) = delete;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                   void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0),
                 const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback) override;
    // Drops some of the pairs whose boxes no longer overlap, a tenth of them a step, and keeps the trees in
    // shape; new pairs were found as boxes moved.
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return &_pairs; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return &_pairs; }
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void printStats() override {}

    // Puts the proxy in the tree of its filter group's layer (in none for group 0) after its group changed.
    // Its pairs are the caller's: a parked proxy's are removed, a woken one's looked for.
    void Refile(btBroadphaseProxy& proxy);
    // Moves the proxy to its layer's tree of movers, for good: its first move.
    void SetMoving(btBroadphaseProxy& proxy);
    // Adds the pairs of the proxy's box with every box of the layers its mask meets.
    void FindPairs(btBroadphaseProxy& proxy);
    // Calls visit(proxy) for every proxy of the layers in `layers` whose padded box meets `box`; walks with a
    // kept stack, as Bullet's own recursive walks would allocate one per query.
    template <class Visit>
    void ForEachLeafIn(const btDbvtVolume& box, uint32_t layers, Visit&& visit) {
        for (uint64_t left = Trees(layers); left != 0; left &= left - 1) {
            const btDbvtNode* root = _trees[std::countr_zero(left)].m_root;
            if (!root) continue;
            _stack.clear();
            _stack.push_back(root);
            while (!_stack.empty()) {
                const btDbvtNode* node = _stack.back();
                _stack.pop_back();
                if (!Intersect(node->volume, box)) continue;
                if (node->isinternal()) {
                    _stack.push_back(node->childs[0]);
                    _stack.push_back(node->childs[1]);
                    continue;
                }
                visit(static_cast<btBroadphaseProxy*>(node->data));
            }
        }
    }
    // The same for the proxies whose own box (without the padding) meets `box`: what a query can hit. Moving
    // boxes are padded by metres, so most padded boxes a short query meets are far from it; their own boxes
    // sit beside the tree's link to them, and rule them out before anything reads the collider.
    template <class Visit>
    void ForEachProxyIn(const btDbvtVolume& box, uint32_t layers, Visit&& visit) {
        const btVector3& low = box.Mins();
        const btVector3& high = box.Maxs();
        ForEachLeafIn(box, layers, [&](btBroadphaseProxy* proxy) {
            const btVector3& a = proxy->m_aabbMin;
            const btVector3& b = proxy->m_aabbMax;
            if (a.x() > high.x() || b.x() < low.x() || a.y() > high.y() || b.y() < low.y() ||
                a.z() > high.z() || b.z() < low.z())
                return;
            visit(proxy);
        });
    }
    // Bullet's ray walk, over the trees of the layers in `layers` only.
    void RayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
                 uint32_t layers, const btVector3& aabbMin = btVector3(0, 0, 0),
                 const btVector3& aabbMax = btVector3(0, 0, 0));

    // How far a box that leaves its padded box is padded anew (world units): the next setAabb's.
    float margin = kBroadphaseMargin;

private:
    struct LayerProxy : btBroadphaseProxy {
        using btBroadphaseProxy::btBroadphaseProxy;
        btDbvtNode* leaf = nullptr;  // nullptr while in no tree
        int tree = -1;
        bool moving = false;
    };
    static LayerProxy& Of(btBroadphaseProxy& proxy) { return static_cast<LayerProxy&>(proxy); }
    // Tree 0..31 holds layer n's still boxes, 32..63 its moving ones.
    static int TreeOf(const LayerProxy& p) {
        if (p.m_collisionFilterGroup == 0) return -1;
        return std::countr_zero(static_cast<uint32_t>(p.m_collisionFilterGroup)) + (p.moving ? 32 : 0);
    }
    uint64_t Trees(uint32_t layers) const {
        return (uint64_t{layers} | (uint64_t{layers} << 32)) & _occupied;
    }
    void Insert(LayerProxy& p, int tree);
    void Take(LayerProxy& p);

    btDbvt _trees[64];
    uint64_t _occupied = 0;  // a bit per tree that holds a box
    btHashedOverlappingPairCache _pairs;
    int _lastId = 0;
    int _cleanFrom = 0;  // where the next step's look for pairs that ended starts
    int _newPairs = 1;
    std::vector<const btDbvtNode*> _stack;
    btAlignedObjectArray<const btDbvtNode*> _rayStack;
};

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

// Whether two colliders form a pair, and of which kind (the rules in PhysicsWorld.h).
inline PairKind Relation(const Proxy& a, const Proxy& b, const uint32_t* layerMasks) {
    if (a.parked || b.parked) return PairKind::None;
    if (a.gameObject == b.gameObject) return PairKind::None;
    if (a.body && a.body == b.body) return PairKind::None;
    if (((layerMasks[a.layer] >> b.layer) & 1u) == 0) return PairKind::None;
    if (a.trigger || b.trigger) return PairKind::Trigger;
    if (a.body || b.body) return PairKind::Collision;
    return PairKind::None;
}

}  // namespace horde::physics_detail

namespace horde {

struct PhysicsWorld::Impl {
    using Proxy = physics_detail::Proxy;
    using PairRecord = physics_detail::PairRecord;
    using PairKind = physics_detail::PairKind;
    using PairState = physics_detail::PairState;
    using Contact = physics_detail::Contact;
    using SweepHit = physics_detail::SweepHit;

    explicit Impl(PhysicsWorld& owner);
    ~Impl();

    static btDefaultCollisionConstructionInfo ConstructionInfo() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = physics_detail::kBulletPoolSize;
        info.m_defaultMaxCollisionAlgorithmPoolSize = physics_detail::kBulletPoolSize;
        return info;
    }

    PairKind Relation(const Proxy& a, const Proxy& b) const {
        return physics_detail::Relation(a, b, _layerMasks);
    }
    bool LayersCollide(int a, int b) const { return ((_layerMasks[a] >> b) & 1u) != 0; }

    // PhysicsWorld.cpp
    void Register(Collider& c);
    void Park(Collider& c, bool sendExits);
    void Remove(Collider& c);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void Attach(Collider& c, Rigidbody* body);
    void Step(float dt);
    // Layers as Bullet's filter group and mask, so the broadphase never makes pairs the matrix forbids; the
    // group also files the box in its layer's tree (a parked one in none).
    void ApplyFilter(Proxy& p);
    // Adds the broadphase pairs of a proxy that did not move into them (woken, or its layer rules changed):
    // Bullet looks for new pairs only around objects that move.
    void FindPairsOf(Proxy& p);

    // PhysicsSync.cpp
    void BuildShape(Proxy& p, const Collider::Shape& shape);
    void Sync(Proxy& p);
    void ShapeBox(const Proxy& p, btVector3& low, btVector3& high) const;
    // Pushes the colliders whose transforms moved (or changed what they carry) since the last sync.
    void SyncMoved();
    Proxy& ProxyFor(const Collider& c) { return *_proxies[static_cast<size_t>(c._proxy)]; }

    // PhysicsMotion.cpp
    void Integrate(float dt);
    float Sweep(Rigidbody& body, const Vec3& p0, const Quat& q0, const Vec3& d, const Quat& q1);
    // Bullet's sweep of one shape, with the candidates of a short motion found by its box.
    void CastShape(btConvexShape& shape, const btTransform& from, const btTransform& to, uint32_t layers,
                   btCollisionWorld::ConvexResultCallback& callback);
    void Respond();

    // PhysicsContacts.cpp
    bool Touch(btBroadphasePair& pair, Contact& contact);
    void FindContacts();
    void BuildEvents();
    void Deliver();
    struct EndedPair {
        PairRecord record;
        ObjectId a;
        ObjectId b;
    };
    // Ids taken while the pair was alive: an earlier exit handler may have destroyed either collider since.
    void DeliverExit(const EndedPair& ended);
    // Ends every pair of the collider and sends the exits it owes.
    void EndPairsOf(Collider& c, bool sendExits);
    void CompactPairs();
    PairRecord MakeRecord(Proxy& p0, Proxy& p1, PairKind kind, Contact contact);
    // Calls `send` on each enabled component of `self`'s object, stopping when the pair of event `event`
    // ends (a handler switched a collider off): the components after it never hear of the other collider.
    template <class F>
    void SendEach(Collider& self, size_t event, uint8_t messages, F&& send);
    void SendTriggerEnter(size_t event, bool sideA);

    // PhysicsQueries.cpp: hands the ray's callback every collider of the layers in `layers` whose broadphase
    // box the ray may meet.
    void CastRay(const btVector3& from, const btVector3& to, uint32_t layers,
                 btBroadphaseRayCallback& callback);

    bool QueryHitsTriggers(QueryTriggerInteraction triggers) const {
        return triggers == QueryTriggerInteraction::UseGlobal ? _owner._queriesHitTriggers
                                                              : triggers == QueryTriggerInteraction::Collide;
    }

    PhysicsWorld& _owner;
    World& _scene;
    // Declaration order is destruction order reversed: the collision world goes first, while the objects it
    // still refers to, the broadphase and the dispatcher exist.
    btDefaultCollisionConfiguration _configuration;
    btCollisionDispatcher _dispatcher;
    physics_detail::LayeredBroadphase _broadphase;
    std::vector<std::unique_ptr<Proxy>> _proxies;
    btCollisionWorld _world;

    std::vector<int32_t> _freeProxies;
    std::vector<int32_t> _active;     // slots of colliders taking part (not parked)
    std::vector<Rigidbody*> _bodies;  // enabled bodies in creation order
    uint32_t _layerMasks[32];
    uint32_t _queryStamp = 0;
    std::vector<ObjectId> _moved;  // scratch of SyncMoved

    // Touching pairs after the last delivered step, sorted by key. Pairs ended between steps are marked dead
    // and dropped at the next step.
    std::vector<PairRecord> _pairs;
    // This step's messages while they are delivered (the touching set of record during delivery).
    std::vector<PairRecord> _events;
    bool _delivering = false;
    // The trigger enter being delivered, one component at a time: if the pair ends meanwhile, its exit goes
    // only to the components that got the enter.
    struct Entering {
        bool active = false;
        size_t event = 0;
        bool sideA = true;
        std::vector<ObjectId> receivers;
    } _entering;
    std::vector<EndedPair> _ended;   // a stack: nested ends push above and pop back to their start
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

}  // namespace horde
