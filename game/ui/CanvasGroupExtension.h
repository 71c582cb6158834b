#pragma once

#include <functional>

namespace horde {

class CanvasGroup;

// Fade helpers on a canvas group (the developer tools use them). Durations and delays are seconds. A
// negative duration or delay is refused: the call logs "Value cannot be negative (Parameter '<name>')",
// changes nothing and returns false.
class CanvasGroupExtension {
public:
    CanvasGroupExtension() = delete;

    // Stops the group's running tweens and fades it to 1; when the fade completes the group takes input and
    // blocks rays, then `callback` runs if given.
    static bool Show(CanvasGroup& canvasGroup, float duration, float delay,
                     std::function<void()> callback = {});
    // Stops the group's running tweens and fades it to 0; input stops when the fade starts, `callback` runs
    // when it completes.
    static bool Hide(CanvasGroup& canvasGroup, float duration, float delay,
                     std::function<void()> callback = {});
    static void Set(CanvasGroup& canvasGroup, float alpha, bool interactable, bool blocksRaycasts);
    // The opacity is 1 within the engine's float tolerance.
    static bool IsActive(const CanvasGroup& canvasGroup);
};

}  // namespace horde
