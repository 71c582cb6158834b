/*
 * Checks a level list and returns the first broken rule as text, or nullopt when all hold.
 */
#include "game/flow/PrefabsContainer.h"

namespace horde {

std::optional<std::string> PrefabsContainer::Validate(const PrefabsContainer& container) {
    if (container.levels.empty()) return "expected at least one level";
    for (const auto& level : container.levels)
        if (!level) return "expected a level template for every entry of levels";
    // A missing debugLevel is accepted while isDebug is off.
    if (container.isDebug && !container.debugLevel) return "expected a debugLevel when isDebug is set";
    return std::nullopt;
}

}  // namespace horde
