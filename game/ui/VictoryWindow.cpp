/*
 * Ties the continue button's click to hiding the result while the window is enabled. OnEnable and
 * OnDisable pair the click and rewarded-ad subscriptions, and SetContinueButton moves the click to
 * a new button.
 */
#include "game/ui/VictoryWindow.h"

#include <string>

#include "engine/ui/Text.h"
#include "game/common/AdsGate.h"
#include "game/ui/MyButton.h"

namespace horde {

void VictoryWindow::OnEnable() {
    if (MyButton* button = _continueButton.Get()) button->OnClick.Subscribe(this, &VictoryWindow::HideButton);
    AdsGate::RewardedEnable(this, &VictoryWindow::RewardedLoaded);
}

void VictoryWindow::OnDisable() {
    if (MyButton* button = _continueButton.Get())
        button->OnClick.Unsubscribe(this, &VictoryWindow::HideButton);
    AdsGate::RewardedDisable(this, &VictoryWindow::RewardedLoaded);
}

void VictoryWindow::SetContinueButton(MyButton* button) {
    // A disabled window holds no click subscription, so there is none to move and OnEnable adds it
    // later. Removing the old one first keeps a single subscription when the same button is set
    // again.
    if (MyButton* old = _continueButton.Get(); old && isActiveAndEnabled())
        old->OnClick.Unsubscribe(this, &VictoryWindow::HideButton);
    _continueButton = button;
    if (button && isActiveAndEnabled()) button->OnClick.Subscribe(this, &VictoryWindow::HideButton);
}

void VictoryWindow::Enable(bool value, float delay, float duration) {
    CanvasBasedWindow::Enable(value, delay, duration);
    if (MyButton* button = _continueButton.Get()) button->Show(value);
}

void VictoryWindow::Set(float completePercent, int moneyForKills) {
    // With no button set, ShowResult gets null, as HideResult does below.
    ShowResult(completePercent, moneyForKills, _continueButton.Get());
}

void VictoryWindow::HideButton() {
    HideResult(_continueButton.Get());
}

// There is no rewarded offer in this window; the availability is heard and ignored.
void VictoryWindow::RewardedLoaded(bool /*flag*/) {}

void VictoryWindow::UpdateLevelText() {}

}  // namespace horde
