#pragma once

#include <algorithm>
#include <cmath>

#include "engine/nav/NavMeshBuildInput.h"

namespace horde::testing {

// A flat ground box, `width` along X and `length` along Z, centred on (centerX, centerZ), its top at `topY`.
inline NavMeshBox Ground(float width, float length, float topY = 0.0f, float centerX = 0.0f,
                         float centerZ = 0.0f) {
    return NavMeshBox{Vec3(centerX, topY - 0.5f, centerZ), Vec3(width, 1.0f, length), math::Identity()};
}

// An obstacle box standing on ground at y = 0, `height` tall, turned `yawDegrees` about Y.
inline NavMeshBox Obstacle(Vec3 center2d, float sizeX, float sizeZ, float yawDegrees = 0.0f,
                           float height = 2.0f) {
    return NavMeshBox{Vec3(center2d.x, height * 0.5f, center2d.z), Vec3(sizeX, height, sizeZ),
                      math::Euler(Vec3(0, yawDegrees, 0))};
}

// Horizontal distance from `point` to the footprint of `box` (0 inside it).
inline float FootprintDistance(const Vec3& point, const NavMeshBox& box) {
    Vec3 local = glm::inverse(box.rotation) * (point - box.center);
    float dx = std::max(0.0f, std::abs(local.x) - box.size.x * 0.5f);
    float dz = std::max(0.0f, std::abs(local.z) - box.size.z * 0.5f);
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace horde::testing
