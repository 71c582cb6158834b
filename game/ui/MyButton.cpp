#include "game/ui/MyButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/ui/MyVibration.h"

namespace horde {

void MyButton::Awake() {
    _image = GetComponent<Image>();
    _button = GetComponent<Button>();
    if (Button* button = _button.Get()) button->onClick.Subscribe(this, &MyButton::EngineButtonClicked);
}

void MyButton::OnDestroy() {
    if (Button* button = _button.Get()) button->onClick.Unsubscribe(this, &MyButton::EngineButtonClicked);
}

void MyButton::ClickButton() {
    if (!_interactable) return;
    OnClick.Raise();
    MyVibration::Haptic(MyHapticTypes::LightImpact);
}

void MyButton::SetInteractable(bool value) {
    if (!_image) _image = GetComponent<Image>();
    _interactable = value;
    // The previous colour is replaced, opacity included: the engine button stays clickable, the tint tells.
    const float c = value ? 1.0f : 0.5f;
    if (Image* image = _image.Get()) image->SetColor(Color{c, c, c, 1.0f});
}

void MyButton::Show(bool enable) {
    transform().SetLocalScale(Vec3(enable ? 1.0f : 0.0f));
}

}  // namespace horde
