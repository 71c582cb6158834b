/*
 * Turns clicks on the close button and the stars into three events for the pop-up's owner. Awake
 * subscribes to the parts, so they must be set by then; a star click reaches StarSelected, which
 * relights the row and raises one of the two rating events. The first rating detaches the stars,
 * while the close button stays attached until OnDestroy.
 */
#include "game/services/RateUsPopUp.h"

namespace horde {

namespace {
// Stars are counted from 0: the fourth one and later ones rate high.
constexpr size_t kFirstHighStar = 3;
}  // namespace

void RateUsPopUp::Awake() {
    if (MyButton* close = closeButton.Get()) close->OnClick.Subscribe(this, &RateUsPopUp::CloseClicked);
    for (const Ref<RateUsStarElement>& star : starElements)
        if (RateUsStarElement* s = star.Get()) s->OnSelected.Subscribe(this, &RateUsPopUp::StarSelected);
}

void RateUsPopUp::OnDestroy() {
    if (MyButton* close = closeButton.Get()) close->OnClick.Unsubscribe(this, &RateUsPopUp::CloseClicked);
    UnsubscribeStars();
}

void RateUsPopUp::UnsubscribeStars() {
    for (const Ref<RateUsStarElement>& star : starElements)
        if (RateUsStarElement* s = star.Get()) s->OnSelected.Unsubscribe(this, &RateUsPopUp::StarSelected);
}

int RateUsPopUp::LitStars() const {
    int lit = 0;
    for (const Ref<RateUsStarElement>& star : starElements)
        if (RateUsStarElement* s = star.Get(); s && s->IsEnabled()) ++lit;
    return lit;
}

void RateUsPopUp::StarSelected(RateUsStarElement* selected) {
    // One rating per pop-up.
    UnsubscribeStars();
    for (const Ref<RateUsStarElement>& star : starElements)
        if (RateUsStarElement* s = star.Get()) s->Enable(false);
    // The size stands for "not found", since no valid index equals it.
    size_t position = starElements.size();
    // Clicking the third star lights indexes 0 to 2 and leaves position 2, below kFirstHighStar,
    // so the rating is not high; the fourth gives 3, which is high.
    for (size_t i = 0; i < starElements.size(); ++i) {
        if (RateUsStarElement* s = starElements[i].Get()) s->Enable(true);
        if (starElements[i].Get() == selected) {
            position = i;
            break;
        }
    }
    if (position == starElements.size()) return;  // not one of this pop-up's stars
    if (position >= kFirstHighStar)
        OnRatedHigh.Raise();
    else
        OnRatedNotHigh.Raise();
}

}  // namespace horde
