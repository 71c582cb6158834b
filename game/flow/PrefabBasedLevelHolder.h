#pragma once

#include "engine/core/Component.h"

namespace horde {

// Marks the object under which the template-based level manager creates each level. No data, no behaviour.
class PrefabBasedLevelHolder : public Component {
    HORDE_COMPONENT(PrefabBasedLevelHolder)
};

}  // namespace horde
