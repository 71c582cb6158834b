#pragma once

#include "engine/core/Component.h"

namespace horde {

// The component of the tiny first scene: loads the game scene (build index 1) in its place.
class Loader : public Component {
    HORDE_COMPONENT(Loader)
public:
    static constexpr int kGameSceneBuildIndex = 1;
    void Start() override;
};

}  // namespace horde
