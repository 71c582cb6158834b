/*
 * Turns the listed scene paths into the scenes that can be played. AllScenes resolves each path
 * against the build list, GetScenes keeps those that were found, and GetActiveSceneNames takes
 * their paths. The last two return references to caches refilled on every call, so a caller that
 * needs a stable list must copy it.
 */
#include "game/flow/ScenesContainer.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace horde {

std::vector<SceneReference> ScenesContainer::AllScenes() const {
    std::vector<SceneReference> all;
    // With no running engine the count is 0, so every path keeps index -1 and GetScenes is empty.
    const int buildCount = Engine::TryCurrent() ? SceneManager::sceneCountInBuildSettings() : 0;
    for (const std::string& path : _allScenes) {
        SceneReference reference;
        reference.path = path;
        for (int i = 0; i < buildCount; ++i) {
            const BuildScene* scene = SceneManager::GetBuildScene(i);
            if (scene && scene->path == path) {
                reference.name = scene->name;
                reference.buildIndex = i;
                break;
            }
        }
        all.push_back(std::move(reference));
    }
    return all;
}

const std::vector<SceneReference>& ScenesContainer::GetScenes() const {
    _sceneFields.clear();
    // Level indices count only the kept scenes: of A, B, C with B not in the build, index 1 is C.
    for (SceneReference& reference : AllScenes())
        if (reference.buildIndex != -1) _sceneFields.push_back(std::move(reference));
    return _sceneFields;
}

const std::vector<std::string>& ScenesContainer::GetActiveSceneNames() const {
    _sceneNames.clear();
    for (const SceneReference& reference : GetScenes()) _sceneNames.push_back(reference.path);
    return _sceneNames;
}

std::optional<std::string> ScenesContainer::Validate(const ScenesContainer& container) {
    if (container._allScenes.empty()) return "expected at least one level";
    if (container._isDebug && container._debugSceneLevel.empty())
        return "expected a _debugSceneLevel when _isDebug is set";
    return std::nullopt;
}

}  // namespace horde
