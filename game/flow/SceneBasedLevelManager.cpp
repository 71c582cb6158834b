/*
 * Plays each level as a scene loaded additively beside the one already running. Both LoadLevel
 * forms unload the previous scene, pick an entry of the container's list and pass it to Begin,
 * which starts the load, a routine that reports progress and a handler for completion. That
 * handler leads to LevelLoaded, which finds the Level in the new scene and hands it to the base
 * class. _sceneRequested and _completedSubscription record what is outstanding, so UnloadLevel can
 * also detach from a load that has not finished.
 */
#include "game/flow/SceneBasedLevelManager.h"

#include "engine/content/LoadedRecords.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/common/Statistics.h"
#include "game/flow/Level.h"

namespace horde {

const std::vector<SceneReference>& SceneBasedLevelManager::Scenes() const {
    static const std::vector<SceneReference> none;
    return _scenesContainer ? _scenesContainer->GetScenes() : none;
}

int SceneBasedLevelManager::LevelCount() const {
    return static_cast<int>(Scenes().size());
}

void SceneBasedLevelManager::Awake() {
    if (!_scenesContainer) _scenesContainer = LoadedRecords::Only<ScenesContainer>();
    if (!_scenesContainer) Log::Error("Не создан ScenesContainer");
}

void SceneBasedLevelManager::LoadLevel() {
    UnloadLevel(false);
    if (!_scenesContainer) {
        Log::Error("SceneBasedLevelManager: no ScenesContainer set; there is no level to load");
        return;
    }
    // A copy, because the container returns a reference to its mutable cache.
    const std::vector<SceneReference> scenes = Scenes();
    // Read before the debug choice as well: a win advances from the saved index, whichever scene is played.
    _currentLevelIndex = Statistics::CurrentLevelIndex();
    // Past the end (or negative, a store written by hand): the first level, saved.
    if (!scenes.empty() &&
        (_currentLevelIndex > static_cast<int>(scenes.size()) - 1 || _currentLevelIndex < 0)) {
        // With 3 scenes a saved 3 is above the last index 2 and becomes 0. An empty list skips
        // this step, so the saved progress survives.
        Statistics::SetCurrentLevelIndex(0);
        _currentLevelIndex = 0;
    }
    if (_scenesContainer->IsDebug()) {
        // The debug path is looked up among the scenes of the build, since Begin needs a build
        // index.
        for (const SceneReference& scene : scenes) {
            if (scene.path == _scenesContainer->DebugSceneLevel()) {
                Begin(scene);
                return;
            }
        }
        Log::Error("SceneBasedLevelManager: the debug scene '{}' is not in the build",
                   _scenesContainer->DebugSceneLevel());
        return;
    }
    if (scenes.empty()) {
        Log::Error(
            "SceneBasedLevelManager: no scene of the ScenesContainer is in the build; there is no level to "
            "load");
        return;
    }
    Begin(scenes[static_cast<size_t>(_currentLevelIndex)]);
}

// Ignores debug mode and leaves the saved index alone; an id outside the list is rejected after
// the old scene has been unloaded.
void SceneBasedLevelManager::LoadLevel(int id) {
    UnloadLevel(false);
    const std::vector<SceneReference> scenes = Scenes();
    if (id < 0 || id >= static_cast<int>(scenes.size())) {
        Log::Error("SceneBasedLevelManager: no level {} in a list of {}", id, scenes.size());
        return;
    }
    _currentLevelIndex = id;
    Begin(scenes[static_cast<size_t>(id)]);
}

void SceneBasedLevelManager::Begin(const SceneReference& scene) {
    _currentSceneReference = scene;
    _sceneRequested = true;
    auto operation = SceneManager::LoadSceneAsync(scene.buildIndex, LoadSceneMode::Additive);
    AsyncOperationBasedOnCurrentLevelScene = operation;
    // Otherwise the routine of an earlier load could go on raising progress beside the new one.
    StopRoutine(_loadingProgressRoutine);
    _loadingProgressRoutine = StartRoutine(LoadingProgress(operation));
    _completedSubscription = operation->completed.Subscribe(
        [this] {
            if (AsyncOperation* op = AsyncOperationBasedOnCurrentLevelScene.Get().get())
                op->completed.Unsubscribe(_completedSubscription);
            // Cleared before LevelLoaded, whose listeners may start another load: clearing it
            // afterwards would wipe the new load's id.
            _completedSubscription = 0;
            LevelLoaded();
        },
        this);
}

// Takes the operation by value so that it stays alive across the waits. The progress is raised
// before the done check, so the final value is reported too.
Routine SceneBasedLevelManager::LoadingProgress(std::shared_ptr<AsyncOperation> operation) {
    for (;;) {
        co_await WaitForEndOfFrame();
        if (OnSceneChangeProgressChanged.HasSubscribers())
            OnSceneChangeProgressChanged.Raise(operation->progress());
        if (operation->isDone()) co_return;
    }
}

void SceneBasedLevelManager::LevelLoaded() {
    Level* level = nullptr;
    if (Scene* scene = SceneManager::GetSceneByBuildIndex(_currentSceneReference.buildIndex)) {
        for (const auto& root : scene->rootObjects()) {
            level = root->GetComponentInChildren<Level>();
            if (level) break;
        }
    }
    // The scene stays loaded and _sceneRequested stays true, so the next UnloadLevel still removes
    // it.
    if (!level) {
        Log::Error("Не найден компонент Level на подгружаемой сцене.");
        return;
    }
    _currentLevel = level;
    SubscribeResults();
    // At once: the level's own OnLevelLoaded comes at its first update, after the controller has subscribed.
    NotifyOnLevelLoaded();
}

void SceneBasedLevelManager::UnloadLevel(bool /*editor*/) {
    UnsubscribeFromLevel();
    _currentLevel.Reset();
    // Without this a load that is given up would still call LevelLoaded when it completes.
    if (_completedSubscription != 0 && AsyncOperationBasedOnCurrentLevelScene) {
        AsyncOperationBasedOnCurrentLevelScene.Get()->completed.Unsubscribe(_completedSubscription);
        _completedSubscription = 0;
    }
    // Tests the request, not _currentLevel, which is empty while a scene loads or when it holds no
    // Level.
    if (!_sceneRequested) return;
    _sceneRequested = false;
    SceneManager::UnloadSceneAsync(_currentSceneReference.buildIndex);
}

}  // namespace horde
