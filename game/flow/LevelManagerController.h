#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Session.h"
#include "game/flow/LevelManagerBaseType.h"
#include "game/flow/PrefabBasedLevelManager.h"
#include "game/flow/SceneBasedLevelManager.h"

namespace horde {

// Keeps exactly one level manager on its object, the one `_baseType` names, and hands it to the game
// controller.
class LevelManagerController : public Component {
    HORDE_COMPONENT(LevelManagerController)
public:
    // A process-wide copy of the chosen type, for the developer tools.
    struct State {
        LevelManagerBaseType baseType = LevelManagerBaseType::Prefabs;
    };
    static constexpr SessionValue<&State::baseType> BaseType{};

    static void Describe(Fields<LevelManagerController>& f) {
        f.Field("_baseType", &LevelManagerController::_baseType);
    }

    horde::PrefabBasedLevelManager* PrefabBasedLevelManager() const { return _prefabBasedLevelManager.Get(); }
    horde::SceneBasedLevelManager* SceneBasedLevelManager() const { return _sceneBasedLevelManager.Get(); }
    LevelManagerBase* Current() const { return _current.Get(); }

    void Awake() override;

    // Adds the chosen manager if it is missing and destroys the other one at once.
    void CheckComponents();
    // Fills the chosen manager's field from this object if it is empty; leaves Current alone.
    void Initialize();

    void SetBaseType(LevelManagerBaseType type) { _baseType = type; }

private:
    LevelManagerBaseType _baseType = LevelManagerBaseType::Prefabs;
    Ref<horde::PrefabBasedLevelManager> _prefabBasedLevelManager;
    Ref<horde::SceneBasedLevelManager> _sceneBasedLevelManager;
    Ref<LevelManagerBase> _current;
};

}  // namespace horde
