#pragma once

#include <string>

#include "engine/content/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/MyButton.h"

namespace horde {

// The vibration switch of the settings panel: each click flips the saved setting and shows the matching
// sprite, the state's word and, while off, a mark over the icon (an icon alone leaves a player guessing
// which state a picture means). Either way the player feels one pulse (the click's before switching off, a
// new one after switching on).
class VibroButton : public MyButton {
    HORDE_COMPONENT(VibroButton)
public:
    static void Describe(Fields<VibroButton>& f) {
        f.Inherit<MyButton>()
            .Field("_targetImage", &VibroButton::_targetImage)
            .Field("_onImage", &VibroButton::_onImage)
            .Field("_offImage", &VibroButton::_offImage)
            .Field("_stateText", &VibroButton::_stateText)
            .Field("_onText", &VibroButton::_onText)
            .Field("_offText", &VibroButton::_offText)
            .Field("_offMark", &VibroButton::_offMark);
    }

    void Start() override;
    void ClickButton() override;
    void ChangeImage();

    void SetImages(Image* target, std::string onSprite, std::string offSprite) {
        _targetImage = target;
        _onImage = std::move(onSprite);
        _offImage = std::move(offSprite);
    }

private:
    Ref<Image> _targetImage;
    // Sprite names the renderer resolves.
    std::string _onImage;
    std::string _offImage;
    Ref<Text> _stateText;
    std::string _onText = "ON";
    std::string _offText = "OFF";
    Ref<GameObject> _offMark;
};

}  // namespace horde
