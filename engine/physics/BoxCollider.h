#pragma once

#include "engine/physics/Collider.h"

namespace horde {

// An oriented box around the centre, turned with the transform. The world size is the size times the lossy
// scale.
class BoxCollider : public Collider {
    HORDE_COMPONENT(BoxCollider)
public:
    // Full edge lengths in local units.
    Vec3 size() const { return _size; }
    void SetSize(const Vec3& size);

    Shape WorldShape(const Vec3& lossyScale) const override;

private:
    Vec3 _size{1};
};

}  // namespace horde
