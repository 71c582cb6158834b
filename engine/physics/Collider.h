#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace horde {

class Rigidbody;
class PhysicsWorld;

// Base of the collision volumes (SphereCollider, BoxCollider, CapsuleCollider). A collider takes part in
// physics while it is enabled and its object is active: it follows its transform, offset by `center` in local
// space, lives on its object's layer and touches what the layer matrix lets it touch. A trigger reports
// enter/stay/exit; a solid collider stops dynamic bodies and reports collision enter when a rigid body is
// involved (rules in PhysicsWorld.h). Disabling, deactivating or destroying it sends trigger exit to both
// sides of everything it touched, at once. Size and centre changes take effect at the next physics step or
// query.
//
// Pools: a collider that is disabled, or whose object is deactivated, stays in the physics world, parked:
// it makes no pairs, no query finds it and it is not synced, but nothing is torn down, so switching it on
// again (OnEnable) builds nothing and allocates nothing; it then meets whatever it overlaps at the next
// step, wherever it was moved meanwhile. Only destroying it takes it out of the world.
class Collider : public Component {
    HORDE_COMPONENT(Collider)
public:
    bool isTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool value) {
        _isTrigger = value;
        NoteChanged();
    }

    // Offset of the volume from the transform's origin, in local units (scaled and turned with the
    // transform).
    Vec3 center() const { return _center; }
    void SetCenter(const Vec3& center) {
        _center = center;
        NoteChanged();
    }

    // The nearest enabled Rigidbody on this object or above it; nullptr for a static collider. While the
    // collider takes part in physics the answer is cached: moving it under another body takes effect when it
    // is re-enabled.
    Rigidbody* attachedRigidbody() const;

    // The collision matrix uses the object's layer.
    int layer() const;

    // Whether this collider currently takes part in physics (enabled, on an active object).
    bool isRegistered() const { return _active; }

    void OnEnable() final;
    void OnDisable() final;
    ~Collider() override;

    // The volume in world units for the transform's lossy scale, as the physics world builds it.
    struct Shape {
        enum class Kind : uint8_t { Sphere, Box, Capsule };
        Kind kind = Kind::Sphere;
        // Sphere: x is the radius. Box: half extents. Capsule: x the radius, y half the length of the
        // straight part between the two cap centres.
        Vec3 extents{0};
        int axis = 1;  // capsules: 0, 1, 2 = local X, Y, Z
        bool operator==(const Shape&) const = default;
    };
    virtual Shape WorldShape(const Vec3& lossyScale) const = 0;

protected:
    Collider() = default;
    // Subclasses call it when their size changes, so the next step or query reads the new shape.
    void NoteChanged();

private:
    friend class PhysicsWorld;
    // Walks up from this object; nullptr if no enabled Rigidbody is found.
    Rigidbody* FindEnabledBody() const;

    bool _isTrigger = false;
    Vec3 _center{0};
    int32_t _proxy = -1;             // slot in the physics world from the first OnEnable to destruction
    bool _active = false;            // taking part; otherwise the proxy is parked
    Rigidbody* _attached = nullptr;  // valid while active
};

}  // namespace horde
