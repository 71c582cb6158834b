// Shapes and poses pushed to Bullet. Only colliders whose transforms moved since the last sync are read: each
// collider watches its transform, which notes every change of its world pose in the scene's moved list.

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace horde {

using namespace physics_detail;

namespace physics_detail {

// Works in the collider's own frame, where the shape is centred and unturned, then turns the unit
// result back to world space. The fallback is returned when the point gives no direction, as at
// the exact centre of a sphere or on the axis of a capsule.
Vec3 SurfaceNormal(const Proxy& p, const Vec3& point, const Vec3& fallback) {
    Vec3 local = glm::inverse(p.rotation) * (point - p.position);
    Vec3 n(0);
    switch (p.dims.kind) {
        case Collider::Shape::Kind::Sphere:
            n = local;
            break;
        case Collider::Shape::Kind::Box: {
            // The same lower limit as in BuildShape, which also keeps the division below away from
            // zero.
            Vec3 h = glm::max(p.dims.extents, Vec3(kMinExtent));
            int axis = 0;
            float best = -1;
            for (int i = 0; i < 3; ++i) {
                // Distances are compared relative to the half size, so a long box picks the right
                // face: with half sizes (2, 1, 1) the point (1.6, 1, 0) gives 0.8 and 1, so the
                // normal is along y although x is larger.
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
            // Leaves the offset from the nearest point of the axis segment. With half 1, a point
            // at 1.5 along the axis keeps 0.5 (on a cap), and one at 0.7 keeps 0, so its normal is
            // purely sideways.
            n[a] = local[a] - std::clamp(local[a], -half, half);
            break;
        }
    }
    float len = glm::length(n);
    return len > 1e-6f ? p.rotation * (n / len) : fallback;
}

}  // namespace physics_detail

// The box Bullet's collision world gives a shape (its own box grown by the contact threshold), to the bit,
// but without the world's checks and the virtual calls through the shape, paid for every collider that moves.
void PhysicsWorld::Impl::ShapeBox(const Proxy& p, btVector3& low, btVector3& high) const {
    // The pose is read from the Bullet object, so Sync must set the world transform before asking
    // for the box. The casts below rely on dims and shape having been set together by BuildShape.
    const btTransform& pose = p.object.getWorldTransform();
    const btMatrix3x3 turn = pose.getBasis().absolute();
    btVector3 half(0, 0, 0);
    switch (p.dims.kind) {
        case Collider::Shape::Kind::Sphere: {
            const btScalar r = static_cast<const btSphereShape*>(p.shape)->getRadius();
            half = btVector3(r, r, r);
            break;
        }
        case Collider::Shape::Kind::Box: {
            const auto& box = *static_cast<const btBoxShape*>(p.shape);
            const btScalar margin = box.getMarginNV();
            // Each row of the absolute rotation dotted with the half sizes gives the reach along
            // one world axis: (2, 1, 1) turned 90 degrees about z becomes (1, 2, 1).
            half = (box.getHalfExtentsWithoutMargin() + btVector3(margin, margin, margin))
                       .dot3(turn[0], turn[1], turn[2]);
            break;
        }
        case Collider::Shape::Kind::Capsule: {
            const auto& capsule = *static_cast<const btCapsuleShape*>(p.shape);
            const btScalar r = capsule.getRadius();
            btVector3 local(r, r, r);
            local[capsule.getUpAxis()] = r + capsule.getHalfHeight();
            half = local.dot3(turn[0], turn[1], turn[2]);
            break;
        }
    }
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
    low = pose.getOrigin() - half - threshold;
    high = pose.getOrigin() + half + threshold;
}

void PhysicsWorld::Impl::BuildShape(Proxy& p, const Collider::Shape& s) {
    // The new shape is constructed in the same storage, so the old one has to be destroyed first.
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
            // The thinnest side decides: half sizes (0.5, 1, 2) give 0.25, and Sweep skips the
            // collider in steps no longer than that.
            p.sweepThreshold = 0.5f * std::min({h.x, h.y, h.z});
            p.boundRadius = glm::length(h);
            break;
        }
        case Collider::Shape::Kind::Capsule: {
            float r = std::max(s.extents.x, kMinExtent);
            // The extent is half the distance between the cap centres, while Bullet takes the
            // whole: radius 0.5 and extent 1 give a straight part of 2 and a bounding radius of
            // 1.5.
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
    // Kept as passed in, without the lower limits, because Sync compares it with the next world
    // shape; limited values would differ for a tiny collider and rebuild it on every sync. Code
    // that reads the extents therefore applies the limits itself.
    p.dims = s;
}

// The layer and trigger flag are updated before the pose is checked, so they take effect even when
// the pose is rejected. Shape, transform and broadphase box follow in that order, as each is
// needed by the next.
void PhysicsWorld::Impl::Sync(Proxy& p) {
    Collider& c = *p.owner;
    bool layerChanged = false;
    p.gameObject = &c.gameObject();
    const int layer = p.gameObject->layer();
    if (layer != p.layer) {
        p.layer = layer;
        if (p.inWorld && !p.parked) {
            ApplyFilter(p);
            layerChanged = true;
        }
    }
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
        if (p.synced) {
            if (layerChanged) FindPairsOf(p);
            return;
        }
        // Never synced, so there is no earlier pose to keep: it starts as a minimal shape at the
        // origin.
        position = Vec3(0);
        rotation = Quat(1, 0, 0, 0);
        shape.extents = Vec3(kMinExtent);
    }
    bool shapeChanged = !p.synced || !(shape == p.dims);
    if (shapeChanged) BuildShape(p, shape);
    const bool moved = position != p.position || rotation != p.rotation;
    if (shapeChanged || moved) {
        // The first sync only places the collider; a later change of pose marks it as moving,
        // which selects the other broadphase margin below.
        if (p.synced && moved && !p.moving) {
            p.moving = true;
            if (btBroadphaseProxy* handle = p.object.getBroadphaseHandle()) _broadphase.SetMoving(*handle);
        }
        p.object.setWorldTransform(btTransform(ToBt(rotation), ToBt(position)));
        p.position = position;
        p.rotation = rotation;
        p.synced = true;
        if (p.inWorld) {
            // The margin is a setting of the whole broadphase, so it is chosen again for each
            // collider just before its box is set.
            _broadphase.margin = p.moving ? kBroadphaseMargin : kStillMargin;
            btVector3 low, high;
            ShapeBox(p, low, high);
            _broadphase.setAabb(p.object.getBroadphaseHandle(), low, high, &_dispatcher);
        }
    }
    // Left until last so that the pairs are sought with the new pose and box.
    if (layerChanged) FindPairsOf(p);
}

void PhysicsWorld::Impl::SyncMoved() {
    _scene.TakeMovedTransforms(_moved);
    for (ObjectId id : _moved) {
        auto* t = static_cast<Transform*>(Object::Resolve(id));
        if (!t) continue;  // destroyed since it moved
        t->ClearNoted();
        // Several colliders can share a transform: the token is the slot of the first proxy, each
        // proxy links to the next, and a negative slot ends the chain.
        for (int32_t slot = t->watchToken(); slot >= 0;) {
            Proxy& p = *_proxies[static_cast<size_t>(slot)];
            Sync(p);
            slot = p.nextOnTransform;
        }
    }
    _moved.clear();
}

void PhysicsWorld::SyncTransforms() {
    _impl->SyncMoved();
}

}  // namespace horde
