#pragma once

#include "engine/content/ContentEnum.h"

namespace horde {

// Which level manager the game scene runs: levels from templates (the default) or from scenes.
enum class LevelManagerBaseType { Prefabs = 0, Scenes = 1 };

HORDE_CONTENT_ENUM(LevelManagerBaseType,
                   {{"Prefabs", LevelManagerBaseType::Prefabs}, {"Scenes", LevelManagerBaseType::Scenes}});

}  // namespace horde
