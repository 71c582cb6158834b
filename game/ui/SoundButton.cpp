#include "game/ui/SoundButton.h"

#include "game/common/MySound.h"
#include "game/common/Settings.h"

namespace horde {

void SoundButton::Start() {
    ChangeImage();
}

void SoundButton::ClickButton() {
    MyButton::ClickButton();
    Settings::SetSoundEnabled(!Settings::SoundEnabled());
    if (Settings::SoundEnabled()) MySound::Play(MySoundTypes::Button);
    MySound::UpdateMusic();
    ChangeImage();
}

void SoundButton::ChangeImage() {
    const bool on = Settings::SoundEnabled();
    if (Image* image = _targetImage.Get()) image->SetSprite(on ? _onImage : _offImage);
    if (Text* label = _stateText.Get()) label->SetText(on ? _onText : _offText);
}

}  // namespace horde
