/*
 * A click flips the saved vibration setting, which IsOn reads afresh, so the button keeps no copy
 * that could go stale.
 */
#include "game/ui/VibroButton.h"

#include "game/common/Settings.h"
#include "game/ui/MyVibration.h"

namespace horde {

void VibroButton::ClickButton() {
    MyButton::ClickButton();
    Settings::SetVibrationEnabled(!Settings::VibrationEnabled());
    if (Settings::VibrationEnabled()) MyVibration::Haptic(MyHapticTypes::LightImpact);
    ChangeImage();
}

bool VibroButton::IsOn() const {
    return Settings::VibrationEnabled();
}

}  // namespace horde
