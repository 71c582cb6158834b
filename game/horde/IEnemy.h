#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace horde {

class IInfested;

// A human as the horde sees it: what an infested's sensor lists and leaps on. The humans are built above the
// horde, which reaches them only through this; their sensors find it with GetComponentInParent<IEnemy>.
class IEnemy : public Component {
public:
    // Raised by an attack that leaves the human at 0 hit points or below (again by each such attack before it
    // dies; never after).
    Event<IEnemy*> OnLooseAllHp;

    // Current hit points; may go below 0.
    virtual int HitPoints() const = 0;
    // The money its death pays.
    virtual int Money() const = 0;
    // An attacking infested at the start of its leap. A dead human ignores it.
    virtual void TryInfestMe(IInfested& infested) = 0;

    // Room for `infested` of the horde in every list this human keeps of them (its sensor, its attackers,
    // the sensors that listen for its fall), made before the level runs, so that meeting the crowd
    // allocates nothing. Besides the infested's sensors, one listener (the level's money tally).
    virtual void ReserveForInfested(size_t infested) { OnLooseAllHp.Reserve(infested + 1); }
};

}  // namespace horde
