#pragma once

#include "engine/physics/Collider.h"

namespace horde {

// A capsule around the centre along one local axis. `height` is the full length, caps included; a height
// below twice the radius gives a ball. The radius scales with the larger of the two other scale axes, the
// height with the scale along the capsule's axis.
class CapsuleCollider : public Collider {
    HORDE_COMPONENT(CapsuleCollider)
public:
    // Local units.
    float radius() const { return _radius; }
    void SetRadius(float radius);
    float height() const { return _height; }
    void SetHeight(float height);
    // 0, 1, 2 = local X, Y, Z.
    int direction() const { return _direction; }
    void SetDirection(int axis);

    Shape WorldShape(const Vec3& lossyScale) const override;

private:
    float _radius = 0.5f;
    float _height = 2.0f;
    int _direction = 1;
};

}  // namespace horde
