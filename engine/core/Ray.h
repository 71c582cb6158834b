#pragma once

#include "engine/core/Math.h"

namespace horde {

// A half-line in world space (metres). Ray casts normalise the direction, so any non-zero length will do.
struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};

    // The point `distance` world units along the direction (normalised).
    Vec3 GetPoint(float distance) const {
        float len = glm::length(direction);
        return len > 0 ? origin + direction * (distance / len) : origin;
    }
};

}  // namespace horde
