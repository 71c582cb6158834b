#include "game/ui/VictoryWindow.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/flow/DistanceMoney.h"
#include "game/services/MyAdsManager.h"
#include "game/ui/MyButton.h"

namespace horde {

void VictoryWindow::OnEnable() {
    if (MyButton* button = _continueButton.Get()) button->OnClick.Subscribe(this, &VictoryWindow::HideButton);
    MyAdsManager::RewardedEnable(this, &VictoryWindow::RewardedLoaded);
}

void VictoryWindow::OnDisable() {
    if (MyButton* button = _continueButton.Get())
        button->OnClick.Unsubscribe(this, &VictoryWindow::HideButton);
    MyAdsManager::RewardedDisable(this, &VictoryWindow::RewardedLoaded);
}

void VictoryWindow::SetContinueButton(MyButton* button) {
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
    _shownDistanceMoney = DistanceMoney(completePercent, moneyForKills);
    _shownKillMoney = moneyForKills;
    _shownTotalMoney =
        static_cast<int>(std::clamp<int64_t>(int64_t{_shownDistanceMoney} + moneyForKills, INT_MIN, INT_MAX));
    if (Text* t = _moneyForDistance.Get()) t->SetText(std::to_string(_shownDistanceMoney));
    if (Text* t = _moneyForKills.Get()) t->SetText(std::to_string(_shownKillMoney));
    if (Text* t = _totalMoney.Get()) t->SetText(std::to_string(_shownTotalMoney));
    if (Image* fill = _levelProgressFillLayer.Get()) fill->SetFillAmount(completePercent);
    if (MyButton* button = _continueButton.Get()) {
        button->SetInteractable(true);
        button->Show(true);
    }
    transform().SetLocalScale(Vec3(1.0f));
}

void VictoryWindow::HideButton() {
    transform().SetLocalScale(Vec3(0.0f));
    if (MyButton* button = _continueButton.Get()) {
        button->SetInteractable(false);
        button->Show(false);
    }
}

// There is no rewarded offer in this window; the availability is heard and ignored.
void VictoryWindow::RewardedLoaded(bool /*flag*/) {}

void VictoryWindow::UpdateLevelText() {}

}  // namespace horde
