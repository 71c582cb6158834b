#include "engine/physics/PhysicsWorld.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdlib>
#include <mutex>

#include "engine/physics/PhysicsWorldImpl.h"

static_assert(sizeof(btScalar) == sizeof(float),
              "horde links the single-precision Bullet build: do not define BT_USE_DOUBLE_PRECISION");

namespace horde {

using namespace physics_detail;

namespace {
// Bullet allocates through its own hook, not operator new; counting there lets benchmarks see its heap
// traffic. Its small blocks are recycled here: a collider that is parked long enough leaves the broadphase's
// tree of moving boxes for the tree of resting ones, and going back moves it again; each move frees and makes
// tree nodes, and the tree keeps only one spare. Kept blocks make a pooled collider's round trip cost no
// heap allocation once warm. The hook only gets the pointer back, so blocks are sorted by their usable size
// (a block taken before the hook was set frees fine too: it is a malloc block like the others).
std::atomic<uint64_t> gBulletAllocations{0};

constexpr size_t kRecycledBlockLimit = 256;  // bytes; larger blocks are Bullet's arrays, which it keeps
// One bucket per usable size: a block fits any request up to its usable size, and malloc rounds a request up
// by less than kFitSlack (a sanitizer's malloc not at all).
constexpr size_t kBuckets = kRecycledBlockLimit + 1;
constexpr size_t kFitSlack = 32;
constexpr size_t kKeptPerBucket = 4096;

struct FreeBlock {
    FreeBlock* next;
};
struct BlockBucket {
    FreeBlock* head = nullptr;
    size_t count = 0;
};
std::mutex gBlockMutex;
BlockBucket gBlockBuckets[kBuckets];

void* CountedAlloc(size_t size) {
    if (size <= kRecycledBlockLimit) {
        std::lock_guard lock(gBlockMutex);
        for (size_t b = size; b < std::min(size + kFitSlack, kBuckets); ++b) {
            BlockBucket& bucket = gBlockBuckets[b];
            if (!bucket.head) continue;
            FreeBlock* block = bucket.head;
            bucket.head = block->next;
            --bucket.count;
            return block;
        }
    }
    gBulletAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void CountedFree(void* block) {
    if (!block) return;
    const size_t usable = malloc_usable_size(block);
    if (usable >= sizeof(FreeBlock) && usable < kBuckets) {
        std::lock_guard lock(gBlockMutex);
        BlockBucket& bucket = gBlockBuckets[usable];
        if (bucket.count < kKeptPerBucket) {
            auto* kept = static_cast<FreeBlock*>(block);
            kept->next = bucket.head;
            bucket.head = kept;
            ++bucket.count;
            return;
        }
    }
    std::free(block);
}
}  // namespace

// --- set-up

PhysicsWorld::Impl::Impl(PhysicsWorld& owner)
    : _owner(owner),
      _scene(Engine::Current().world()),
      _configuration(ConstructionInfo()),
      _dispatcher(&_configuration),
      _world(&_dispatcher, &_broadphase, &_configuration) {
    std::fill(std::begin(_layerMasks), std::end(_layerMasks), ~0u);
    _world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
    // Objects are destroyed before the engine's services, so nothing should be left; let go of whatever is.
    for (const auto& proxy : _proxies) {
        Proxy& p = *proxy;
        if (p.inWorld) _world.removeCollisionObject(&p.object);
        p.inWorld = false;
        if (!p.owner) continue;
        p.owner->_proxy = -1;
        p.owner->_active = false;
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

// --- rules

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    assert(layerA >= 0 && layerA < 32 && layerB >= 0 && layerB < 32 && "layers are 0..31");
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) return;
    uint32_t* masks = _impl->_layerMasks;
    uint32_t before = masks[layerA];
    if (collide) {
        masks[layerA] |= 1u << layerB;
        masks[layerB] |= 1u << layerA;
    } else {
        masks[layerA] &= ~(1u << layerB);
        masks[layerB] &= ~(1u << layerA);
    }
    if (masks[layerA] == before) return;
    // Pairs the matrix now forbids are dropped by the contact rules; pairs it now allows must be looked for.
    Impl& impl = *_impl;
    for (int32_t slot : impl._active) impl.ApplyFilter(*impl._proxies[static_cast<size_t>(slot)]);
    if (collide)
        for (int32_t slot : impl._active) impl.FindPairsOf(*impl._proxies[static_cast<size_t>(slot)]);
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
    assert(layerA >= 0 && layerA < 32 && layerB >= 0 && layerB < 32 && "layers are 0..31");
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) return false;
    return _impl->LayersCollide(layerA, layerB);
}

void PhysicsWorld::Impl::ApplyFilter(Proxy& p) {
    btBroadphaseProxy* handle = p.object.getBroadphaseHandle();
    if (!handle) return;
    if (p.parked) {
        handle->m_collisionFilterGroup = 0;
        handle->m_collisionFilterMask = 0;
    } else {
        handle->m_collisionFilterGroup = static_cast<int>(1u << p.layer);
        handle->m_collisionFilterMask = static_cast<int>(_layerMasks[p.layer]);
    }
    _broadphase.Refile(*handle);
}

void PhysicsWorld::Impl::FindPairsOf(Proxy& p) {
    btBroadphaseProxy* handle = p.object.getBroadphaseHandle();
    if (!handle || p.parked) return;
    _broadphase.FindPairs(*handle);
}

// --- registration

void PhysicsWorld::Register(Collider& collider) {
    _impl->Register(collider);
}
void PhysicsWorld::Unregister(Collider& collider) {
    _impl->Park(collider, true);
}
void PhysicsWorld::Forget(Collider& collider) {
    _impl->Remove(collider);
}
void PhysicsWorld::AddBody(Rigidbody& body) {
    _impl->AddBody(body);
}
void PhysicsWorld::RemoveBody(Rigidbody& body) {
    _impl->RemoveBody(body);
}

void PhysicsWorld::Impl::Register(Collider& c) {
    if (c._active) return;
    const bool fresh = c._proxy < 0;
    if (fresh) {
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
        p.moving = false;
        p.warned = false;
        p.object.setUserPointer(&p);
        p.object.setUserIndex(slot);
        c._proxy = slot;
    }
    Proxy& p = ProxyFor(c);
    p.parked = false;
    c._active = true;
    p.activeSlot = _active.size();
    _active.push_back(c._proxy);
    Attach(c, c.FindEnabledBody());
    Transform& t = c.transform();
    p.nextOnTransform = t.watchToken();
    t.SetWatchToken(c._proxy);
    Sync(p);
    if (fresh) {
        _world.addCollisionObject(&p.object, static_cast<int>(1u << p.layer),
                                  static_cast<int>(_layerMasks[p.layer]));
        p.inWorld = true;
    } else {
        ApplyFilter(p);
        FindPairsOf(p);
    }
}

void PhysicsWorld::Impl::Park(Collider& c, bool sendExits) {
    if (!c._active) return;
    Proxy& p = ProxyFor(c);
    c._active = false;
    p.parked = true;
    int32_t last = _active.back();
    _active[p.activeSlot] = last;
    _proxies[static_cast<size_t>(last)]->activeSlot = p.activeSlot;
    _active.pop_back();
    Attach(c, nullptr);
    Transform& t = c.transform();
    if (t.watchToken() == c._proxy) {
        t.SetWatchToken(p.nextOnTransform);
    } else {
        for (int32_t s = t.watchToken(); s >= 0;) {
            Proxy& before = *_proxies[static_cast<size_t>(s)];
            if (before.nextOnTransform == c._proxy) {
                before.nextOnTransform = p.nextOnTransform;
                break;
            }
            s = before.nextOnTransform;
        }
    }
    p.nextOnTransform = -1;
    ApplyFilter(p);
    if (btBroadphaseProxy* handle = p.object.getBroadphaseHandle()) {
        _broadphase.getOverlappingPairCache()->removeOverlappingPairsContainingProxy(handle, &_dispatcher);
        // Out of every tree now; taking part again puts the collider back where it stands.
        p.synced = false;
    }
    EndPairsOf(c, sendExits);
}

void PhysicsWorld::Impl::Remove(Collider& c) {
    if (c._proxy < 0) return;
    Park(c, false);
    int32_t slot = c._proxy;
    Proxy& p = ProxyFor(c);
    if (p.inWorld) _world.removeCollisionObject(&p.object);
    p.inWorld = false;
    p.parked = false;
    p.owner = nullptr;
    _freeProxies.push_back(slot);
    c._proxy = -1;
}

void PhysicsWorld::Impl::Attach(Collider& c, Rigidbody* body) {
    if (c._attached == body) return;
    if (c._attached) std::erase(c._attached->_colliders, &c);
    c._attached = body;
    if (body) body->_colliders.push_back(&c);
    if (c._proxy >= 0) ProxyFor(c).body = body;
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
        if (c->_active) Attach(*c, c->FindEnabledBody());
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

// --- the step

void PhysicsWorld::OnFixedStep(float fixedDeltaTime) {
    _impl->Step(fixedDeltaTime);
}

void PhysicsWorld::Impl::Step(float dt) {
    CompactPairs();
    SyncMoved();
    Integrate(dt);
    // Every bounding box is current (Sync updates the ones that move), so the broadphase runs alone instead
    // of through the collision world, which would recompute every box first.
    _broadphase.calculateOverlappingPairs(&_dispatcher);
    FindContacts();
    Respond();
    BuildEvents();
    Deliver();
}

size_t PhysicsWorld::colliderCount() const {
    return _impl->_active.size();
}
size_t PhysicsWorld::worldColliderCount() const {
    return static_cast<size_t>(_impl->_world.getNumCollisionObjects());
}
size_t PhysicsWorld::bodyCount() const {
    return _impl->_bodies.size();
}
size_t PhysicsWorld::touchingPairCount() const {
    const auto& list = _impl->_delivering ? _impl->_events : _impl->_pairs;
    return static_cast<size_t>(
        std::count_if(list.begin(), list.end(), [](const PhysicsWorld::Impl::PairRecord& r) {
            return r.alive && r.state != PhysicsWorld::Impl::PairState::Exit;
        }));
}

}  // namespace horde
