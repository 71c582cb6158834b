#pragma once

#include "engine/core/Transform.h"
#include "game/tutorial/Hand.h"

namespace horde {

// The hand that shows the drag gesture on a bought infested: it presses, drags to `_movePos` and lets go,
// forever (one cycle 1.95 s); each cycle starts again where the first one began.
class InfestedHand : public Hand {
    HORDE_COMPONENT(InfestedHand)
public:
    static void Describe(Fields<InfestedHand>& f) {
        f.Inherit<Hand>().Field("_movePos", &InfestedHand::_movePos);
    }

    void Show() override;

    void SetMovePosition(Transform* movePos) { _movePos = movePos; }

private:
    Ref<Transform> _movePos;
};

}  // namespace horde
