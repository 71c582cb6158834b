#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "game/flow/SceneReference.h"

namespace horde {

// The list of level scenes, in play order (a settings record, content/settings/ScenesContainer.json).
// Designers list scene paths as content/build.json names them; each path is looked up in the running engine's
// build list, and scenes that are not in the build are left out of the play list.
struct ScenesContainer {
    bool _isDebug = false;
    std::string _debugSceneLevel;
    std::vector<std::string> _allScenes;

    bool IsDebug() const { return _isDebug; }
    const std::string& DebugSceneLevel() const { return _debugSceneLevel; }

    // The scenes of _allScenes that are in the build, in order (also kept in _sceneFields).
    const std::vector<SceneReference>& GetScenes() const;
    // The paths of the scenes in the build (an editor helper; also kept in _sceneNames).
    const std::vector<std::string>& GetActiveSceneNames() const;
    // Every scene of _allScenes, with its build index or -1.
    std::vector<SceneReference> AllScenes() const;

    static void Describe(Fields<ScenesContainer>& f) {
        f.Field("_isDebug", &ScenesContainer::_isDebug)
            .Field("_debugSceneLevel", &ScenesContainer::_debugSceneLevel)
            .Field("_allScenes", &ScenesContainer::_allScenes);
    }
    static std::optional<std::string> Validate(const ScenesContainer& container);

private:
    // Caches of the two queries; records are shared read-only, so only these change.
    mutable std::vector<SceneReference> _sceneFields;
    mutable std::vector<std::string> _sceneNames;
};

}  // namespace horde
