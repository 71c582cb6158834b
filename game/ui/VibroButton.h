#pragma once

#include <string>

#include "engine/content/Fields.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "game/ui/MyButton.h"

namespace horde {

// The vibration switch of the settings panel: each click flips the saved setting and shows the matching
// sprite. Either way the player feels one pulse (the click's before switching off, a new one after switching
// on).
class VibroButton : public MyButton {
    HORDE_COMPONENT(VibroButton)
public:
    static void Describe(Fields<VibroButton>& f) {
        f.Inherit<MyButton>()
            .Field("_targetImage", &VibroButton::_targetImage)
            .Field("_onImage", &VibroButton::_onImage)
            .Field("_offImage", &VibroButton::_offImage);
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
};

}  // namespace horde
