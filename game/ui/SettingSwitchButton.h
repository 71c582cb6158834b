#pragma once

#include <string>

#include "engine/content/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/MyButton.h"

namespace horde {

// A switch of the settings panel for one saved on/off setting: it shows the matching sprite, the state's
// word and, while off, a mark over the icon (an icon alone leaves a player guessing which state a picture
// means). Subclasses flip their setting on a click and give the feedback that goes with it.
class SettingSwitchButton : public MyButton {
public:
    static void Describe(Fields<SettingSwitchButton>& f) {
        f.Inherit<MyButton>()
            .Field("_targetImage", &SettingSwitchButton::_targetImage)
            .Field("_onImage", &SettingSwitchButton::_onImage)
            .Field("_offImage", &SettingSwitchButton::_offImage)
            .Field("_stateText", &SettingSwitchButton::_stateText)
            .Field("_onText", &SettingSwitchButton::_onText)
            .Field("_offText", &SettingSwitchButton::_offText)
            .Field("_offMark", &SettingSwitchButton::_offMark);
    }

    void Start() override { ChangeImage(); }
    void ChangeImage() { ShowState(IsOn()); }

    void SetImages(Image* target, std::string onSprite, std::string offSprite) {
        _targetImage = target;
        _onImage = std::move(onSprite);
        _offImage = std::move(offSprite);
    }
    void SetStateText(Text* label) { _stateText = label; }

protected:
    // The saved setting this switch shows.
    virtual bool IsOn() const = 0;

private:
    void ShowState(bool on) {
        if (Image* image = _targetImage.Get()) image->SetSprite(on ? _onImage : _offImage);
        if (Text* text = _stateText.Get()) text->SetText(on ? _onText : _offText);
        if (GameObject* mark = _offMark.Get()) mark->SetActive(!on);
    }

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
