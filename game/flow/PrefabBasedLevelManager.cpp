/*
 * Plays a level by copying a template prefab into the running scene and handing the copy to the
 * base class once it reports itself loaded. Both LoadLevel forms unload the old level first,
 * choose a template and end in Create, which keeps the copy in _currentLevel and waits for its
 * OnLevelLoaded. LevelLoaded then connects the results and notifies the listeners. The container
 * must be set by content, SetUp or Awake before a load; without one the list is empty and a load
 * only logs an error.
 */
#include "game/flow/PrefabBasedLevelManager.h"

#include "engine/content/LoadedRecords.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/common/Statistics.h"
#include "game/flow/Level.h"

namespace horde {

const std::vector<std::shared_ptr<Prefab>>& PrefabBasedLevelManager::Levels() const {
    // The returned reference must outlive the call, so a missing container gives a static empty
    // list and a count of 0.
    static const std::vector<std::shared_ptr<Prefab>> none;
    return _prefabsContainer ? _prefabsContainer->Levels() : none;
}

int PrefabBasedLevelManager::LevelCount() const {
    return static_cast<int>(Levels().size());
}

void PrefabBasedLevelManager::Awake() {
    if (!_levelParent) _levelParent = FindObjectOfType<PrefabBasedLevelHolder>();
    if (!_prefabsContainer) _prefabsContainer = LoadedRecords::Only<PrefabsContainer>();
    if (!_prefabsContainer) Log::Error("Не создан PrefabsContainer");
}

void PrefabBasedLevelManager::LoadLevel() {
    UnloadLevel(false);
    _currentLevelIndex = Statistics::CurrentLevelIndex();
    if (!_prefabsContainer) {
        Log::Error("PrefabBasedLevelManager: no PrefabsContainer set; there is no level to load");
        return;
    }
    if (_prefabsContainer->IsDebug()) {
        Create(_prefabsContainer->DebugLevel());
        return;
    }
    // An empty list has to return before the clamping below, which would otherwise end at index 0
    // of nothing. With 5 templates a saved 7 plays index 4.
    const int count = LevelCount();
    if (count == 0) {
        Log::Error("PrefabBasedLevelManager: the PrefabsContainer lists no level; there is no level to load");
        return;
    }
    // Past the end: the last level, the saved index unchanged. A negative index (a store written by hand)
    // plays the first.
    if (_currentLevelIndex >= count) _currentLevelIndex = count - 1;
    if (_currentLevelIndex < 0) _currentLevelIndex = 0;
    Create(Levels()[static_cast<size_t>(_currentLevelIndex)]);
}

// Plays exactly the index asked for: no clamping, no debug level, and the saved index is neither
// read nor written. A rejected id still leaves the old level unloaded.
void PrefabBasedLevelManager::LoadLevel(int id) {
    UnloadLevel(false);
    if (id < 0 || id >= LevelCount()) {
        Log::Error("PrefabBasedLevelManager: no level {} in a list of {}", id, LevelCount());
        return;
    }
    _currentLevelIndex = id;
    Create(Levels()[static_cast<size_t>(id)]);
}

void PrefabBasedLevelManager::Create(const std::shared_ptr<Prefab>& levelTemplate) {
    if (!levelTemplate) {
        Log::Error("PrefabBasedLevelManager: the level template is missing; there is no level to load");
        return;
    }
    Transform* parent = _levelParent ? &_levelParent->transform() : nullptr;
    const Vec3 position = parent ? parent->position() : Vec3(0);
    // The copy takes the holder's position but the template root's own rotation; without a holder
    // it stands at the world origin.
    GameObject* root = levelTemplate->Instantiate(parent, position, levelTemplate->root().rotation);
    Level* level = root ? root->GetComponent<Level>() : nullptr;
    if (!level) {
        Log::Error("PrefabBasedLevelManager: the level template '{}' has no Level component at its root",
                   levelTemplate->name());
        // _currentLevel was not set, so UnloadLevel could not find this copy later.
        if (root) Destroy(root);
        return;
    }
    _currentLevel = level;
    level->OnLevelLoaded.Subscribe(this, &PrefabBasedLevelManager::LevelLoaded);
}

void PrefabBasedLevelManager::LevelLoaded() {
    Level* level = _currentLevel.Get();
    if (!level) return;
    level->OnLevelLoaded.Unsubscribe(this, &PrefabBasedLevelManager::LevelLoaded);
    SubscribeResults();
    NotifyOnLevelLoaded();
}

void PrefabBasedLevelManager::UnloadLevel(bool editor) {
    Level* level = _currentLevel.Get();
    if (!level) return;
    // Every handler, not only the win: the old level lives to the end of this frame and must not reach the
    // controller as if it were the new one.
    UnsubscribeFromLevel();
    level->OnLevelLoaded.Unsubscribe(this, &PrefabBasedLevelManager::LevelLoaded);
    // The local pointer still serves the destroy call below.
    _currentLevel.Reset();
    if (editor) {
        DestroyImmediate(&level->gameObject());
    } else {
        Destroy(&level->gameObject());
    }
}

}  // namespace horde
