#pragma once

#include <cstddef>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace horde {

// The player's horde, on its anchor object: the anchor's transform is the horde's position.
// Grows with the horde: the formation, the squad, new infested and the loss wait come later.
class Unit : public Component {
    HORDE_COMPONENT(Unit)
public:
    // Raised once the horde has stayed without infested for its grace time.
    Event<> OnAllInfestedsKilled;
};

}  // namespace horde
