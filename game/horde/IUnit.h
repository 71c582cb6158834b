#pragma once

#include "engine/core/Math.h"
#include "game/horde/InfestedType.h"

namespace horde {

class Infested;
class Transform;

// The horde as its members and the humans reach it.
class IUnit {
public:
    virtual ~IUnit() = default;
    // Seats one new infested of `type` placed at `position` facing `rotation`; false when no follow point
    // is free (nothing is taken from the pool then).
    virtual bool TryAddNewInfested(InfestedType type, const Vec3& position, const Quat& rotation) = 0;
    // The first free follow point, now held by `infested`; null when every point is taken.
    virtual Transform* ReturnToUnit(Infested& infested) = 0;
    // Frees the member's point; it stays in the horde.
    virtual void RemoveFromUnit(Infested& infested) = 0;
};

}  // namespace horde
