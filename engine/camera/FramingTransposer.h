#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace horde {

// The body stage of a virtual camera on the same object: keeps the camera `cameraDistance` world units behind
// the followed target (plus `trackedObjectOffset`), along the virtual camera's own forward, so the view
// direction is the one the designers gave the virtual camera. Movement is damped per camera axis (x right, y
// up, z forward).
class FramingTransposer : public Component {
    HORDE_COMPONENT(FramingTransposer)
public:
    // World units from the tracked point back along the view direction; never below 0.
    float cameraDistance() const { return _cameraDistance; }
    void SetCameraDistance(float distance);

    // World-space offset added to the followed target's position.
    Vec3 trackedObjectOffset() const { return _trackedObjectOffset; }
    void SetTrackedObjectOffset(const Vec3& offset) { _trackedObjectOffset = offset; }

    // Seconds to cover 99% of a jump, per camera axis; 0 follows at once. Negative values count as 0.
    Vec3 damping() const { return _damping; }
    void SetDamping(const Vec3& seconds);

    // Where the camera goes this frame: `target` is the followed position, `rotation` the view rotation,
    // `previous` the position of the last frame (ignored when `hasPrevious` is false, which snaps).
    Vec3 ComputePosition(const Vec3& target, const Quat& rotation, const Vec3& previous, bool hasPrevious,
                         float deltaTime) const;

    // Share of the remaining distance covered in `deltaTime` seconds by a damping of `seconds`.
    static float DampFraction(float seconds, float deltaTime);

private:
    float _cameraDistance = 10.0f;
    Vec3 _trackedObjectOffset{0};
    Vec3 _damping{1.0f, 1.0f, 1.0f};
};

}  // namespace horde
