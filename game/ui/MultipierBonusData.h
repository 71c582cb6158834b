#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace horde {

class MultiplierBonusPanel;

// One range of the bonus panel: the pointer between `minMaxOffset.x` and `minMaxOffset.y` (degrees of
// rotation or local x, as the panel moves its pointer) stands for the money multiplier `multiplyScoreValue`.
class MultipierBonusData {
public:
    MultipierBonusData() = default;
    MultipierBonusData(float multiplier, Vec2 range) : multiplyScoreValue(multiplier), minMaxOffset(range) {}

    Vec2 MinMaxOffset() const { return minMaxOffset; }
    float MultiplyScoreValue() const { return multiplyScoreValue; }

    // Takes the owning panel and a copy of its pointer travel.
    void Init(MultiplierBonusPanel& panel);
    void ChangeOffset(Vec2 newOffset) { minMaxOffset = newOffset; }
    void ChangeMinOffsetValue(float value) { minMaxOffset.x = value; }
    void ChangeMaxOffsetValue(float value) { minMaxOffset.y = value; }
    // Asks the panel to repair the neighbouring ranges after this one was changed.
    void Recalculate();

    float multiplyScoreValue = 0;
    Vec2 minMaxOffset{0};
    Vec2 globalRange{0};
    Ref<MultiplierBonusPanel> multiplierBonusPanel;
};

}  // namespace horde
