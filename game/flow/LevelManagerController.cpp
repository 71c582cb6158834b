/*
 * On waking, publishes the chosen manager type and leaves the object with just the matching level
 * manager, which becomes the current one that the game controller reads in its Start.
 */
#include "game/flow/LevelManagerController.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/flow/PrefabBasedLevelManager.h"
#include "game/flow/SceneBasedLevelManager.h"

namespace horde {

void LevelManagerController::Awake() {
    BaseType = _baseType;
    CheckComponents();
}

void LevelManagerController::CheckComponents() {
    auto* prefabs = GetComponent<horde::PrefabBasedLevelManager>();
    auto* scenes = GetComponent<horde::SceneBasedLevelManager>();
    if (_baseType == LevelManagerBaseType::Prefabs) {
        // A manager already on the object keeps its content-set fields; one added here starts from
        // the defaults, so it loops from index 0 without the randomizer.
        if (!prefabs) prefabs = gameObject().AddComponent<horde::PrefabBasedLevelManager>();
        _prefabBasedLevelManager = prefabs;
        _current = prefabs;
        if (scenes) DestroyImmediate(scenes);
        _sceneBasedLevelManager.Reset();
    } else {
        if (!scenes) scenes = gameObject().AddComponent<horde::SceneBasedLevelManager>();
        _sceneBasedLevelManager = scenes;
        _current = scenes;
        if (prefabs) DestroyImmediate(prefabs);
        _prefabBasedLevelManager.Reset();
    }
}

// Does nothing once CheckComponents has filled the field; `_current` is set only there, so Awake
// must run before Current is read.
void LevelManagerController::Initialize() {
    if (_baseType == LevelManagerBaseType::Prefabs) {
        if (!_prefabBasedLevelManager)
            _prefabBasedLevelManager = GetComponent<horde::PrefabBasedLevelManager>();
    } else {
        if (!_sceneBasedLevelManager) _sceneBasedLevelManager = GetComponent<horde::SceneBasedLevelManager>();
    }
}

}  // namespace horde
