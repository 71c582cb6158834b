// The trees of boxes, two per layer, and the pairs of overlapping boxes, in the shape Bullet's collision
// world expects of a broadphase. Boxes are padded as Bullet's own broadphase pads them. The pairs on offer
// are not Bullet's, but any two boxes that overlap are paired, which is all the exact tests after them need.

#include "engine/physics/PhysicsWorldImpl.h"

namespace horde::physics_detail {

namespace {
// Hands Bullet's ray walk's leaves to the query's callback.
struct RayLeaves : btDbvt::ICollide {
    explicit RayLeaves(btBroadphaseRayCallback& callback) : callback(callback) {}
    void Process(const btDbvtNode* leaf) override {
        callback.process(static_cast<const btBroadphaseProxy*>(leaf->data));
    }
    btBroadphaseRayCallback& callback;
};
}  // namespace

btBroadphaseProxy* LayeredBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int,
                                                  void* userPtr, int collisionFilterGroup,
                                                  int collisionFilterMask, btDispatcher*) {
    auto* p = new (btAlignedAlloc(sizeof(LayerProxy), 16))
        LayerProxy(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
    // Numbered in creation order as Bullet numbers them: a pair's first proxy is the lower number, which
    // decides which object Bullet's narrow phase sees as its first.
    p->m_uniqueId = ++_lastId;
    Insert(*p, TreeOf(*p));
    if (p->leaf) FindPairs(*p);
    return p;
}

void LayeredBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    LayerProxy& p = Of(*proxy);
    Take(p);
    _pairs.removeOverlappingPairsContainingProxy(&p, dispatcher);
    p.~LayerProxy();
    btAlignedFree(&p);
}

void LayeredBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                btDispatcher*) {
    LayerProxy& p = Of(*proxy);
    p.m_aabbMin = aabbMin;
    p.m_aabbMax = aabbMax;
    if (!p.leaf) return;
    btDbvt& tree = _trees[p.tree];
    btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
    if (Intersect(p.leaf->volume, box)) {
        // Still inside its padded box (the commonest case, tested here rather than in Bullet): nothing new
        // can overlap it.
        if (p.leaf->volume.Contain(box)) return;
        box.Expand(btVector3(margin, margin, margin));
    }
    // Padded anew, or put back unpadded if it jumped clear of where it was, as Bullet does.
    tree.update(p.leaf, box);
    FindPairs(p);
}

void LayeredBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

void LayeredBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                                btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                                const btVector3& aabbMax) {
    RayTest(rayFrom, rayTo, rayCallback, ~0u, aabbMin, aabbMax);
}

void LayeredBroadphase::RayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
                                uint32_t layers, const btVector3& aabbMin, const btVector3& aabbMax) {
    RayLeaves leaves(callback);
    for (uint64_t left = Trees(layers); left != 0; left &= left - 1) {
        btDbvt& tree = _trees[std::countr_zero(left)];
        tree.rayTestInternal(tree.m_root, from, to, callback.m_rayDirectionInverse, callback.m_signs,
                             callback.m_lambda_max, aabbMin, aabbMax, _rayStack, leaves);
    }
}

void LayeredBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                                 btBroadphaseAabbCallback& callback) {
    ForEachProxyIn(btDbvtVolume::FromMM(aabbMin, aabbMax), ~0u,
                   [&](btBroadphaseProxy* proxy) { callback.process(proxy); });
}

void LayeredBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    for (uint64_t left = _occupied; left != 0; left &= left - 1)
        _trees[std::countr_zero(left)].optimizeIncremental(1);
    btBroadphasePairArray& pairs = _pairs.getOverlappingPairArray();
    if (pairs.size() > 0) {
        int count = std::min(pairs.size(), std::max(_newPairs, pairs.size() / 10));
        for (int i = 0; i < count; ++i) {
            btBroadphasePair& pair = pairs[(_cleanFrom + i) % pairs.size()];
            LayerProxy& a = Of(*pair.m_pProxy0);
            LayerProxy& b = Of(*pair.m_pProxy1);
            if (a.leaf && b.leaf && Intersect(a.leaf->volume, b.leaf->volume)) continue;
            // The last pair takes the removed one's place: look at the same place again.
            _pairs.removeOverlappingPair(&a, &b, dispatcher);
            --count;
            --i;
        }
        _cleanFrom = pairs.size() > 0 ? (_cleanFrom + count) % pairs.size() : 0;
    }
    _newPairs = 1;
}

void LayeredBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    btDbvtVolume bounds = btDbvtVolume::FromCR(btVector3(0, 0, 0), 0);
    bool any = false;
    for (const btDbvt& tree : _trees) {
        if (!tree.m_root) continue;
        if (any)
            Merge(bounds, tree.m_root->volume, bounds);
        else
            bounds = tree.m_root->volume;
        any = true;
    }
    aabbMin = bounds.Mins();
    aabbMax = bounds.Maxs();
}

void LayeredBroadphase::Refile(btBroadphaseProxy& proxy) {
    LayerProxy& p = Of(proxy);
    const int tree = TreeOf(p);
    if (tree == p.tree && p.leaf) return;
    Take(p);
    Insert(p, tree);
}

void LayeredBroadphase::SetMoving(btBroadphaseProxy& proxy) {
    LayerProxy& p = Of(proxy);
    if (p.moving) return;
    p.moving = true;
    // Its own box now is within the box it had: it overlaps nothing it did not, and all that is paired.
    if (p.leaf) Refile(p);
}

void LayeredBroadphase::FindPairs(btBroadphaseProxy& proxy) {
    LayerProxy& p = Of(proxy);
    if (!p.leaf) return;
    const btDbvtVolume volume = p.leaf->volume;
    ForEachLeafIn(volume, static_cast<uint32_t>(p.m_collisionFilterMask), [&](btBroadphaseProxy* other) {
        if (other == &p) return;
        _pairs.addOverlappingPair(&p, other);  // filtered by group and mask
        ++_newPairs;
    });
}

void LayeredBroadphase::Insert(LayerProxy& p, int tree) {
    p.tree = tree;
    if (tree < 0) return;
    p.leaf = _trees[tree].insert(btDbvtVolume::FromMM(p.m_aabbMin, p.m_aabbMax), &p);
    _occupied |= uint64_t{1} << tree;
}

void LayeredBroadphase::Take(LayerProxy& p) {
    if (p.leaf) {
        btDbvt& tree = _trees[p.tree];
        tree.remove(p.leaf);
        if (!tree.m_root) _occupied &= ~(uint64_t{1} << p.tree);
    }
    p.leaf = nullptr;
    p.tree = -1;
}

}  // namespace horde::physics_detail
