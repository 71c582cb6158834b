#pragma once

#include <cstddef>  // before Event.h, which uses std::max_align_t without including it
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerExitHandler.h"
#include "engine/ui/IPointerUpHandler.h"

namespace horde {

// A clickable element: raises onClick when a finger goes down and comes up over it while it is interactable
// (its own flag and every canvas group above it). It is hit through a Graphic on its object or below it
// (usually an Image); it changes no colours itself. Buttons with a scriptName can be found by scripts and the
// renderer.
class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerExitHandler,
               public IPointerClickHandler {
    HORDE_COMPONENT(Button)
public:
    Event<> onClick;

    bool interactable() const { return _interactable; }
    void SetInteractable(bool value) { _interactable = value; }
    // The own flag, enabled on an active object, and no canvas group above that forbids interaction.
    bool IsInteractable() const;

    // Held down by a finger that has not left it.
    bool isPressed() const { return _pressed; }

    const std::string& scriptName() const { return _scriptName; }
    void SetScriptName(std::string name) { _scriptName = std::move(name); }

    // The centre of the button's rectangle in screen pixels.
    Vec2 ScreenCenter() const;

    struct Location {
        Button* button = nullptr;
        Vec2 screenCenter{0};
    };
    // The first enabled button with this script name that a tap on its centre would click now: interactable,
    // centre on the screen, and nothing drawn over it there that takes the touch. nullopt when none
    // qualifies.
    static std::optional<Location> FindButtonByScriptName(std::string_view name);

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnPointerExit(const PointerEventData& eventData) override;
    void OnPointerClick(const PointerEventData& eventData) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool _interactable = true;
    bool _pressed = false;
    std::string _scriptName;
};

}  // namespace horde
