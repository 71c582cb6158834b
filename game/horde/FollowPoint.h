#pragma once

#include "engine/core/Component.h"

namespace horde {

// One slot of the formation, added by the unit to each of its slot objects.
class FollowPoint : public Component {
    HORDE_COMPONENT(FollowPoint)
public:
    bool IsOccupied = false;
};

}  // namespace horde
