#pragma once

#include <cstddef>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace horde {

class Button;
class Image;

// The game's button, next to an engine Button: passes its clicks on while interactable, with a light haptic.
// Grows with the window framework: the pop-in and pop-out scale tween and the disable overlay come later;
// until then Show sets the final scale at once.
class MyButton : public Component {
    HORDE_COMPONENT(MyButton)
public:
    // A click while the button is interactable.
    Event<> OnClick;

    static void Describe(Fields<MyButton>& f) { f.Field("_scalerDuration", &MyButton::_scalerDuration); }

    void Awake() override;
    void OnDestroy() override;

    virtual void ClickButton();
    virtual void SetInteractable(bool value);
    // Pops the button in (enable) or shrinks it away.
    void Show(bool enable);

    bool Interactable() const { return _interactable; }

protected:
    float _scalerDuration = 0.25f;
    bool _interactable = true;

private:
    void EngineButtonClicked() { ClickButton(); }

    Ref<Button> _button;
    Ref<Image> _image;
};

}  // namespace horde
