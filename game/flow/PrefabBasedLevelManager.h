#pragma once

#include <memory>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "game/flow/LevelManagerBase.h"
#include "game/flow/PrefabBasedLevelHolder.h"
#include "game/flow/PrefabsContainer.h"

namespace horde {

// Creates each level as a copy of a level template from the PrefabsContainer, under the holder object. A
// saved index past the end of the list plays the last level (the saved index is left as it is).
class PrefabBasedLevelManager : public LevelManagerBase {
    HORDE_COMPONENT(PrefabBasedLevelManager)
public:
    static void Describe(Fields<PrefabBasedLevelManager>& f) {
        f.Inherit<LevelManagerBase>()
            .Field("_levelParent", &PrefabBasedLevelManager::_levelParent)
            .Field("_prefabsContainer", &PrefabBasedLevelManager::_prefabsContainer);
    }

    const std::vector<std::shared_ptr<Prefab>>& Levels() const;
    int LevelCount() const override;

    // Fills an empty holder with the scene's one and an empty container with the game's one record, and
    // reports a container that is still missing.
    void Awake() override;

    void LoadLevel() override;
    void LoadLevel(int id) override;
    void UnloadLevel(bool editor) override;

    // Code-built scenes set the designer references here; content sets them through Describe.
    void SetUp(PrefabBasedLevelHolder* levelParent, std::shared_ptr<const PrefabsContainer> container) {
        _levelParent = levelParent;
        _prefabsContainer = std::move(container);
    }

private:
    void Create(const std::shared_ptr<Prefab>& levelTemplate);
    void LevelLoaded();

    Ref<PrefabBasedLevelHolder> _levelParent;
    std::shared_ptr<const PrefabsContainer> _prefabsContainer;
};

}  // namespace horde
