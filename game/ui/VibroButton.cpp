#include "game/ui/VibroButton.h"

#include "game/common/Settings.h"
#include "game/ui/MyVibration.h"

namespace horde {

void VibroButton::Start() {
    ChangeImage();
}

void VibroButton::ClickButton() {
    MyButton::ClickButton();
    Settings::SetVibrationEnabled(!Settings::VibrationEnabled());
    if (Settings::VibrationEnabled()) MyVibration::Haptic(MyHapticTypes::LightImpact);
    ChangeImage();
}

void VibroButton::ChangeImage() {
    const bool on = Settings::VibrationEnabled();
    if (Image* image = _targetImage.Get()) image->SetSprite(on ? _onImage : _offImage);
    if (Text* text = _stateText.Get()) text->SetText(on ? _onText : _offText);
    if (GameObject* mark = _offMark.Get()) mark->SetActive(!on);
}

}  // namespace horde
