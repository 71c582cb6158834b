#pragma once

#include <cstdint>

namespace horde {

// Whether a ray cast or overlap query sees trigger colliders.
enum class QueryTriggerInteraction : uint8_t {
    UseGlobal,  // as Physics::queriesHitTriggers() says (true unless changed)
    Ignore,
    Collide,
};

}  // namespace horde
