#include "game/ui/MyButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/common/MySound.h"
#include "game/ui/MyVibration.h"

namespace horde {

namespace {
// The pop overshoots to this scale before it settles.
constexpr float kPopScale = 1.25f;
}  // namespace

void MyButton::Awake() {
    _image = GetComponent<Image>();
    _button = GetComponent<Button>();
    if (Button* button = _button.Get()) button->onClick.Subscribe(this, &MyButton::EngineButtonClicked);
    // The overlay is drawn as content placed it until the first SetInteractable; a button that starts
    // interactable must not start greyed, nor one that starts switched off look pressable.
    if (Image* overlay = _disableImage.Get()) overlay->SetEnabled(!_interactable);
}

void MyButton::OnDestroy() {
    if (Button* button = _button.Get()) button->onClick.Unsubscribe(this, &MyButton::EngineButtonClicked);
}

void MyButton::ClickButton() {
    if (!_interactable) return;
    OnClick.Raise();
    MyVibration::Haptic(MyHapticTypes::LightImpact);
    MySound::Play(MySoundTypes::Button);
}

void MyButton::SetInteractable(bool value) {
    if (!_image) _image = GetComponent<Image>();
    _interactable = value;
    // The previous colour is replaced, opacity included.
    const float c = value ? 1.0f : 0.5f;
    if (Image* image = _image.Get()) image->SetColor(Color{c, c, c, 1.0f});
    if (Image* overlay = _disableImage.Get()) overlay->SetEnabled(!value);
}

void MyButton::Show(bool enable) {
    _shown = enable;
    // Killed without its completion, so a pop-out cut short by a pop-in never shrinks the button afterwards.
    _scalerTween.Kill();
    Ref<MyButton> self(this);
    _scalerTween = DOScale(transform(), kPopScale, _scalerDuration).OnComplete([self, enable] {
        if (MyButton* button = self.Get())
            button->_scalerTween =
                DOScale(button->transform(), enable ? 1.0f : 0.0f, button->_scalerDuration);
    });
}

}  // namespace horde
