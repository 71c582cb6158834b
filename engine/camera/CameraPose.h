#pragma once

#include "engine/core/Math.h"

namespace horde {

// Where a camera stands and looks: world position (metres), world rotation (forward is +Z of the rotation)
// and the vertical field of view in degrees.
struct CameraPose {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    float fieldOfView = 60.0f;

    // Position and field of view move linearly, the rotation along the shorter arc; t is clamped to 0..1.
    static CameraPose Lerp(const CameraPose& from, const CameraPose& to, float t);
};

}  // namespace horde
