#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/flow/DataValueSavable.h"
#include "game/tutorial/Arrow.h"
#include "game/tutorial/Hand.h"
#include "game/tutorial/InfestedHand.h"
#include "game/tutorial/WorldArrow.h"

namespace horde {

// The guided first level. Once the player has started a level with it, it is done for good: "TutorialState"
// is saved and later levels skip it. While it is not done the merge board charges the tutorial price and
// puts bought infested into cell 2.
class Tutorial : public Component {
    HORDE_COMPONENT(Tutorial)
public:
    static constexpr const char* kSaveKey = "TutorialState";

    static void Describe(Fields<Tutorial>& f) {
        f.Field("_buyHand", &Tutorial::_buyHand)
            .Field("_startHand", &Tutorial::_startHand)
            .Field("_infestedHand", &Tutorial::_infestedHand)
            .Field("_mergeArrow", &Tutorial::_mergeArrow)
            .Field("_arrowAttack1", &Tutorial::_arrowAttack1)
            .Field("_arrowAttack2", &Tutorial::_arrowAttack2)
            .Field("_arrowAttack3", &Tutorial::_arrowAttack3)
            .Field("_arrowField", &Tutorial::_arrowField);
    }

    // Read by the merge board for the price and where a bought infested lands; false until saved.
    BoolDataValueSavable IsDone{kSaveKey};

    // The saved flag, for callers without a tutorial in the scene (later levels, snapshots).
    static bool IsDoneSaved();

private:
    Ref<Hand> _buyHand;
    Ref<Hand> _startHand;
    Ref<InfestedHand> _infestedHand;
    Ref<Arrow> _mergeArrow;
    Ref<WorldArrow> _arrowAttack1;
    Ref<WorldArrow> _arrowAttack2;
    Ref<WorldArrow> _arrowAttack3;
    Ref<WorldArrow> _arrowField;
};

}  // namespace horde
