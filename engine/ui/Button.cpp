/*
 * Connects a clickable component to the EventSystem. It registers while enabled and then receives
 * pointer calls: down, up and exit only keep the held flag, while a click is checked against
 * IsInteractable before onClick is raised. The script lookup walks the same registered buttons and
 * accepts one only if a raycast at its centre would reach it.
 */
#include "engine/ui/Button.h"

#include "engine/camera/Screen.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace horde {

bool Button::IsInteractable() const {
    return _interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(gameObject());
}

Vec2 Button::ScreenCenter() const {
    const RectTransform* rect = GetComponent<RectTransform>();
    return rect ? rect->ScreenRect().center() : Vec2(0);
}

std::optional<Button::Location> Button::FindButtonByScriptName(std::string_view name) {
    Engine* engine = Engine::TryCurrent();
    EventSystem* events = engine ? engine->FindService<EventSystem>() : nullptr;
    if (!events || name.empty()) return std::nullopt;
    const Rect screen{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    for (Button* button : events->buttons()) {
        if (button->_scriptName != name || !button->IsInteractable()) continue;
        const Vec2 centre = button->ScreenCenter();
        if (!screen.Contains(centre)) continue;
        if (events->ClickTargetAt(centre) != &button->gameObject()) continue;
        return Location{button, centre};
    }
    return std::nullopt;
}

void Button::OnPointerDown(const PointerEventData&) {
    _pressed = true;
}

void Button::OnPointerUp(const PointerEventData&) {
    _pressed = false;
}

void Button::OnPointerExit(const PointerEventData&) {
    _pressed = false;
}

void Button::OnPointerClick(const PointerEventData&) {
    // The EventSystem tests only the canvas groups before it sends a click, so the button's own
    // flag is tested here.
    if (!IsInteractable()) return;
    onClick.Raise();
}

void Button::Awake() {
    RectTransform::Ensure(gameObject());
}

void Button::OnEnable() {
    Engine::Current().Service<EventSystem>().Register(*this);
}

void Button::OnDisable() {
    // A button disabled while held could otherwise still read as pressed when enabled again.
    _pressed = false;
    if (auto* events = Engine::Current().FindService<EventSystem>()) events->Unregister(*this);
}

}  // namespace horde
