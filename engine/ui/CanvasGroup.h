#pragma once

#include "engine/core/Component.h"
#include "engine/tween/ITweenAlpha.h"

namespace horde {

class GameObject;

// Fades and gates a subtree of interface elements: its alpha multiplies the opacity of everything below it,
// `interactable` false lets nothing below it be clicked, `blocksRaycasts` false makes everything below it
// invisible to hits (touches go through to what lies underneath). Nested groups combine (alphas multiply, the
// flags must hold in every group on the way up). A disabled group has no effect. Tweens fade it through
// ITweenAlpha.
class CanvasGroup : public Component, public ITweenAlpha {
    HORDE_COMPONENT(CanvasGroup)
public:
    // 0..1; values outside are clamped (overshooting eases), NaN is refused.
    float alpha() const { return _alpha; }
    float GetAlpha() const override { return _alpha; }
    void SetAlpha(float alpha) override;
    bool interactable() const { return _interactable; }
    void SetInteractable(bool value) { _interactable = value; }
    bool blocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool value) { _blocksRaycasts = value; }

    // What the enabled groups at and above `object` make of it.
    static float AlphaOf(const GameObject& object);
    static bool AllowsInteraction(const GameObject& object);
    static bool AllowsRaycasts(const GameObject& object);

private:
    float _alpha = 1.0f;
    bool _interactable = true;
    bool _blocksRaycasts = true;
};

}  // namespace horde
