#pragma once

#include <cstddef>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"

namespace horde {

class Button;

// The game's button, next to an engine Button: passes its clicks on while interactable, with a light haptic,
// and pops in and out with a scale animation. The engine button itself stays clickable; "not interactable"
// only greys the image, shows the disable overlay and swallows the click here.
class MyButton : public Component {
    HORDE_COMPONENT(MyButton)
public:
    // A click while the button is interactable.
    Event<> OnClick;

    static void Describe(Fields<MyButton>& f) {
        f.Field("_scalerDuration", &MyButton::_scalerDuration)
            .Min("_scalerDuration", 0)
            .Field("_disableImage", &MyButton::_disableImage)
            .Field("_interactable", &MyButton::_interactable);
    }

    void Awake() override;
    void OnDestroy() override;

    virtual void ClickButton();
    virtual void SetInteractable(bool value);
    // Pops the button up to 1.25 and back to 1 (enable) or down to 0, each half in `_scalerDuration` seconds.
    void Show(bool enable);

    bool Interactable() const { return _interactable; }
    // Whether the last Show popped the button in.
    bool IsShown() const { return _shown; }

    // Code-built buttons set the overlay here; content sets it through Describe.
    void SetDisableImage(Image* overlay) { _disableImage = overlay; }
    Image* DisableImage() const { return _disableImage.Get(); }

protected:
    float _scalerDuration = 0.25f;
    bool _interactable = true;

private:
    void EngineButtonClicked() { ClickButton(); }

    Ref<Image> _disableImage;
    Ref<Button> _button;
    Tween _scalerTween;
    Ref<Image> _image;
    bool _shown = true;
};

}  // namespace horde
