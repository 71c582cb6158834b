#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace horde {

// Pins its object's world rotation after all updates of every frame, whatever its parent does (labels and
// bars over moving entities keep facing the camera).
class LookAtCamera : public Component {
    HORDE_COMPONENT(LookAtCamera)
public:
    void Awake() override;
    void LateUpdate() override;

    // Euler angles in degrees.
    Vec3 RotationShift() const { return _rotationShift; }
    void SetRotationShift(const Vec3& degrees) { _rotationShift = degrees; }

    static void Describe(Fields<LookAtCamera>& f) {
        f.Field("_rotationShift", &LookAtCamera::_rotationShift);
    }

private:
    // World rotation to hold, Euler angles in degrees (designer-set).
    Vec3 _rotationShift{0.0f};
    Ref<Transform> _thisTransform;
};

}  // namespace horde
