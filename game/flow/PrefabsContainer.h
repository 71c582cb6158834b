#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Prefab.h"

namespace horde {

// The list of level templates, in play order (a settings record, content/settings/PrefabsContainer.json). In
// debug mode the debug level is played instead, whatever the saved index says.
struct PrefabsContainer {
    bool isDebug = false;
    std::shared_ptr<Prefab> debugLevel;
    std::vector<std::shared_ptr<Prefab>> levels;

    const std::vector<std::shared_ptr<Prefab>>& Levels() const { return levels; }
    bool IsDebug() const { return isDebug; }
    const std::shared_ptr<Prefab>& DebugLevel() const { return debugLevel; }

    static void Describe(Fields<PrefabsContainer>& f) {
        f.Field("isDebug", &PrefabsContainer::isDebug)
            .Field("debugLevel", &PrefabsContainer::debugLevel)
            .Field("levels", &PrefabsContainer::levels);
    }
    // There must be a level to create: at least one in the list, and the debug level when debug mode is on.
    static std::optional<std::string> Validate(const PrefabsContainer& container);
};

}  // namespace horde
