/*
 * Loads the game scene at start, or logs an error and stays put when the build list has fewer than
 * two scenes.
 */
#include "game/flow/Loader.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace horde {

void Loader::Start() {
    if (SceneManager::sceneCountInBuildSettings() <= kGameSceneBuildIndex) {
        Log::Error("Loader: the build list has no game scene at index {}", kGameSceneBuildIndex);
        return;
    }
    SceneManager::LoadScene(kGameSceneBuildIndex);
}

}  // namespace horde
