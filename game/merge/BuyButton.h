#pragma once

#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/MyButton.h"

namespace horde {

// The buy button of the merge phase. Its look tells whether the next infested can be bought: while it cannot,
// the disabled-state images show and the cost label's outline takes the disabled colour; the base button's
// dimming is not used.
class BuyButton : public MyButton {
    HORDE_COMPONENT(BuyButton)
public:
    static void Describe(Fields<BuyButton>& f) {
        f.Inherit<MyButton>()
            .Field("_imagesForDisabledState", &BuyButton::_imagesForDisabledState)
            .Field("_moneyCostDisable", &BuyButton::_moneyCostDisable)
            .Field("_activeColor", &BuyButton::_activeColor)
            .Field("_disabledColor", &BuyButton::_disabledColor);
    }

    void SetInteractable(bool value) override;

    // Code-built scenes set the parts here; content sets them through Describe.
    void SetParts(std::vector<Ref<Image>> imagesForDisabledState, Text* moneyCostDisable, Color activeColor,
                  Color disabledColor) {
        _imagesForDisabledState = std::move(imagesForDisabledState);
        _moneyCostDisable = moneyCostDisable;
        _activeColor = activeColor;
        _disabledColor = disabledColor;
    }

private:
    std::vector<Ref<Image>> _imagesForDisabledState;
    Ref<Text> _moneyCostDisable;
    Color _activeColor = Color::White();
    Color _disabledColor = Color::White();
};

}  // namespace horde
