/*
 * Flips the saved sound setting, then updates everything that follows it.
 */
#include "game/ui/SoundButton.h"

#include "game/common/MySound.h"
#include "game/common/Settings.h"

namespace horde {

void SoundButton::ClickButton() {
    MyButton::ClickButton();
    Settings::SetSoundEnabled(!Settings::SoundEnabled());
    // Tested after the flip, so this click sounds only when switching on.
    if (Settings::SoundEnabled()) MySound::Play(MySoundTypes::Button);
    MySound::UpdateMusic();
    ChangeImage();
}

bool SoundButton::IsOn() const {
    return Settings::SoundEnabled();
}

}  // namespace horde
