#pragma once

#include <string>

#include "engine/content/Fields.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/MyButton.h"

namespace horde {

// The sound switch of the settings panel, beside the vibration switch: each click flips the saved setting,
// starts or stops the music and shows the matching sprite and label (an icon alone does not say which state
// it is in). Either way the player hears one click (the one
// before switching off, a new one after switching on).
class SoundButton : public MyButton {
    HORDE_COMPONENT(SoundButton)
public:
    static void Describe(Fields<SoundButton>& f) {
        f.Inherit<MyButton>()
            .Field("_targetImage", &SoundButton::_targetImage)
            .Field("_onImage", &SoundButton::_onImage)
            .Field("_offImage", &SoundButton::_offImage)
            .Field("_stateText", &SoundButton::_stateText)
            .Field("_onText", &SoundButton::_onText)
            .Field("_offText", &SoundButton::_offText);
    }

    void Start() override;
    void ClickButton() override;
    void ChangeImage();

    void SetImages(Image* target, std::string onSprite, std::string offSprite) {
        _targetImage = target;
        _onImage = std::move(onSprite);
        _offImage = std::move(offSprite);
    }
    void SetStateText(Text* label) { _stateText = label; }

private:
    Ref<Image> _targetImage;
    // Sprite names the renderer resolves.
    std::string _onImage;
    std::string _offImage;
    Ref<Text> _stateText;
    std::string _onText = "ON";
    std::string _offText = "OFF";
};

}  // namespace horde
