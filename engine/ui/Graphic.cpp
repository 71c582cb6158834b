/*
 * Looks up the rectangle and canvas afresh on each call instead of caching them, and joins or
 * leaves the EventSystem's list as the element is enabled and disabled.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace horde {

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

Canvas* Graphic::canvas() const {
    return gameObject().GetComponentInParent<Canvas>();
}

Color Graphic::EffectiveColor() const {
    Color c = _color;
    c.a *= CanvasGroup::AlphaOf(gameObject());
    return c;
}

void Graphic::Awake() {
    RectTransform::Ensure(gameObject());
}

void Graphic::OnEnable() {
    Engine::Current().Service<EventSystem>().Register(*this);
}

void Graphic::OnDisable() {
    if (auto* events = Engine::Current().FindService<EventSystem>()) events->Unregister(*this);
}

}  // namespace horde
