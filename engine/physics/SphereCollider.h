#pragma once

#include "engine/physics/Collider.h"

namespace horde {

// A ball around the centre. The world radius is the radius times the largest axis of the lossy scale.
class SphereCollider : public Collider {
    HORDE_COMPONENT(SphereCollider)
public:
    // Local units; may change at run time (the next step or query uses the new size).
    float radius() const { return _radius; }
    void SetRadius(float radius);

    Shape WorldShape(const Vec3& lossyScale) const override;

private:
    float _radius = 0.5f;
};

}  // namespace horde
