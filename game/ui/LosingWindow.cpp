#include "game/ui/LosingWindow.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/flow/DistanceMoney.h"
#include "game/ui/MyButton.h"

namespace horde {

void LosingWindow::OnEnable() {
    if (MyButton* button = _restartButton.Get()) button->OnClick.Subscribe(this, &LosingWindow::HideButton);
}

void LosingWindow::OnDisable() {
    if (MyButton* button = _restartButton.Get()) button->OnClick.Unsubscribe(this, &LosingWindow::HideButton);
}

void LosingWindow::SetRestartButton(MyButton* button) {
    if (MyButton* old = _restartButton.Get(); old && isActiveAndEnabled())
        old->OnClick.Unsubscribe(this, &LosingWindow::HideButton);
    _restartButton = button;
    if (button && isActiveAndEnabled()) button->OnClick.Subscribe(this, &LosingWindow::HideButton);
}

void LosingWindow::Set(float completePercent, int moneyForKills) {
    _shownDistanceMoney = DistanceMoney(completePercent, moneyForKills);
    _shownKillMoney = moneyForKills;
    _shownTotalMoney =
        static_cast<int>(std::clamp<int64_t>(int64_t{_shownDistanceMoney} + moneyForKills, INT_MIN, INT_MAX));
    if (Text* t = _moneyForDistance.Get()) t->SetText(std::to_string(_shownDistanceMoney));
    if (Text* t = _moneyForKills.Get()) t->SetText(std::to_string(_shownKillMoney));
    if (Text* t = _totalMoney.Get()) t->SetText(std::to_string(_shownTotalMoney));
    if (Image* fill = _levelProgressFillLayer.Get()) fill->SetFillAmount(completePercent);
    if (MyButton* button = _restartButton.Get()) {
        button->SetInteractable(true);
        button->Show(true);
    }
    transform().SetLocalScale(Vec3(1.0f));
}

void LosingWindow::HideButton() {
    Log::Info("you lose");
    transform().SetLocalScale(Vec3(0.0f));
    if (MyButton* button = _restartButton.Get()) {
        button->SetInteractable(false);
        button->Show(false);
    }
}

}  // namespace horde
