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
    if (Image* image = _targetImage.Get())
        image->SetSprite(Settings::VibrationEnabled() ? _onImage : _offImage);
}

}  // namespace horde
