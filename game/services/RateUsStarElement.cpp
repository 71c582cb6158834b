/*
 * Passes its button's clicks on as OnSelected, with itself as the argument, between Awake and
 * OnDestroy.
 */
#include "game/services/RateUsStarElement.h"

#include "game/ui/MyButton.h"

namespace horde {

void RateUsStarElement::Awake() {
    if (MyButton* button = _button.Get()) button->OnClick.Subscribe(this, &RateUsStarElement::Clicked);
}

void RateUsStarElement::OnDestroy() {
    if (MyButton* button = _button.Get()) button->OnClick.Unsubscribe(this, &RateUsStarElement::Clicked);
}

void RateUsStarElement::Enable(bool value) {
    // Kept even without a filled star, because LitStars counts this flag.
    _enabled = value;
    if (GameObject* filled = star.Get()) filled->SetActive(value);
}

}  // namespace horde
