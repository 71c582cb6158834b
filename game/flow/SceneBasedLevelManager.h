#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Session.h"
#include "game/flow/LevelManagerBase.h"
#include "game/flow/SceneReference.h"
#include "game/flow/ScenesContainer.h"

namespace horde {

// Loads each level as a scene of the ScenesContainer, additively next to the game scene. A saved index past
// the end of the list wraps to the first level (and saves 0). The level scene must hold a Level component.
class SceneBasedLevelManager : public LevelManagerBase {
    HORDE_COMPONENT(SceneBasedLevelManager)
public:
    // The loading progress of the level scene, 0 to 1, at the end of every frame while it loads.
    struct State {
        Event<float> onSceneChangeProgressChanged;
        std::shared_ptr<AsyncOperation> asyncOperationBasedOnCurrentLevelScene;
    };
    static constexpr SessionEvent<&State::onSceneChangeProgressChanged> OnSceneChangeProgressChanged{};
    // The running level-scene load.
    static constexpr SessionValue<&State::asyncOperationBasedOnCurrentLevelScene>
        AsyncOperationBasedOnCurrentLevelScene{};

    static void Describe(Fields<SceneBasedLevelManager>& f) {
        f.Inherit<LevelManagerBase>().Field("_scenesContainer", &SceneBasedLevelManager::_scenesContainer);
    }

    const std::vector<SceneReference>& Scenes() const;
    int LevelCount() const override;

    void Awake() override;

    void LoadLevel() override;
    void LoadLevel(int id) override;
    void UnloadLevel(bool editor) override;

    void SetUp(std::shared_ptr<const ScenesContainer> container) { _scenesContainer = std::move(container); }

private:
    void Begin(const SceneReference& scene);
    void LevelLoaded();
    Routine LoadingProgress(std::shared_ptr<AsyncOperation> operation);

    std::shared_ptr<const ScenesContainer> _scenesContainer;
    SceneReference _currentSceneReference;
    bool _sceneRequested = false;
    Event<>::Id _completedSubscription = 0;
    RoutineHandle _loadingProgressRoutine;
};

}  // namespace horde
