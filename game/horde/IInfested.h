#pragma once

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "game/horde/InfestedType.h"

namespace horde {

class MergeCell;
class Transform;

// What the merge board, its cells and the humans use of an infested.
class IInfested {
public:
    virtual ~IInfested() = default;

    // Raised when the infested comes over a merge cell / leaves it; subscribe and unsubscribe on these.
    virtual EventView<MergeCell*> MergeCellEnter() = 0;
    virtual EventView<MergeCell*> MergeCellExit() = 0;

    virtual bool IsAlive() const = 0;
    // Hit points one attack takes from a human.
    virtual int Damage() const = 0;
    // Seconds one attack lasts.
    virtual float AttackTime() const = 0;
    virtual InfestedType Type() const = 0;

    // Asks its horde for a new infested of its own type there (a turned human); ignored when the horde is
    // full or the infested belongs to none.
    virtual void SpawnNewInfested(const Vec3& position, const Quat& rotation) = 0;
    // Kills it whatever protects it (a human that gets up again).
    virtual void TakeLethalDamage() = 0;
    // Stands it on the merge grid at a world position, idle.
    virtual void SetByMerge(const Vec3& position, bool playPoof) = 0;
    virtual Transform& GetTransform() = 0;
};

}  // namespace horde
