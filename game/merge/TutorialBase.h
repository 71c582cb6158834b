#pragma once

#include "engine/core/Component.h"
#include "game/common/DataValueSavable.h"

namespace horde {

// What the merge board sees of the tutorial, which is built above the board and leads it: whether it is done.
// While it is not, the board charges the tutorial price and puts bought infested into the tutorial's cell.
class TutorialBase : public Component {
public:
    // Content references to it name the component that carries it.
    static constexpr const char* kTypeName = "Tutorial";
    static constexpr const char* kSaveKey = "TutorialState";

    // Read by the merge board for the price and where a bought infested lands; false until saved.
    BoolDataValueSavable IsDone{kSaveKey};

    // The saved flag, for callers without a tutorial in the scene (later levels, snapshots).
    static bool IsDoneSaved() {
        BoolDataValueSavable saved{kSaveKey};
        return saved.Value();
    }
};

}  // namespace horde
