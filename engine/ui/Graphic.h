#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/ITweenAlpha.h"
#include "engine/tween/ITweenColor.h"

namespace horde {

class Canvas;
class RectTransform;

// Base of the drawn interface elements (Image, Text): a colour, and whether touches hit it. While enabled on
// an active object it is registered with the EventSystem as a raycast target. Its object gets a RectTransform
// on Awake if it has none (when building by hand, add the RectTransform first or let this add it, not both).
// Subclasses that override Awake, OnEnable or OnDisable call these first. Tweens fade it (the colour's
// opacity) and colour it through ITweenAlpha and ITweenColor.
class Graphic : public Component, public ITweenAlpha, public ITweenColor {
public:
    Color color() const { return _color; }
    void SetColor(const Color& color) override { _color = color; }
    Color GetColor() const override { return _color; }
    // The colour's opacity alone.
    float alpha() const { return _color.a; }
    float GetAlpha() const override { return _color.a; }
    void SetAlpha(float alpha) override { _color.a = alpha; }

    bool raycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool value) { _raycastTarget = value; }

    RectTransform* rectTransform() const;
    // The nearest canvas at or above this element.
    Canvas* canvas() const;
    // What the renderer draws: the colour with its opacity multiplied by the canvas groups above.
    Color EffectiveColor() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    Graphic() = default;

private:
    Color _color = Color::White();
    bool _raycastTarget = true;
};

}  // namespace horde
