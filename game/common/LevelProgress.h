#pragma once

namespace horde {

// A level's progress as it travels to its listeners (a value, copied): 0 at the start, 1 at the end trigger.
// CurrentValue is not clamped; the game reads it directly.
struct LevelProgress {
    float CurrentValue = 0;

    LevelProgress() = default;
    LevelProgress(float currentValue, float minValue, float maxValue)
        : CurrentValue(currentValue), _minValue(minValue), _maxValue(maxValue) {}

    float Progress() const { return (CurrentValue - _minValue) / (_maxValue - _minValue); }

private:
    float _minValue = 0;
    float _maxValue = 1;
};

}  // namespace horde
