/*
 * Drives the whole look from one flag, set here directly rather than through the base method:
 * images active when false, outline colour to match.
 */
#include "game/merge/BuyButton.h"

#include "engine/core/GameObject.h"

namespace horde {

void BuyButton::SetInteractable(bool value) {
    _interactable = value;
    for (const Ref<Image>& ref : _imagesForDisabledState)
        if (Image* image = ref.Get()) image->gameObject().SetActive(!value);
    if (Text* label = _moneyCostDisable.Get()) label->SetOutlineColor(value ? _activeColor : _disabledColor);
}

}  // namespace horde
