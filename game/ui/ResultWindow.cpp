#include "game/ui/ResultWindow.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "engine/core/Transform.h"
#include "game/flow/DistanceMoney.h"

namespace horde {

void ResultWindow::ShowResult(float completePercent, int moneyForKills, MyButton* button) {
    _shownDistanceMoney = DistanceMoney(completePercent, moneyForKills);
    _shownKillMoney = moneyForKills;
    _shownTotalMoney =
        static_cast<int>(std::clamp<int64_t>(int64_t{_shownDistanceMoney} + moneyForKills, INT_MIN, INT_MAX));
    if (Text* t = _moneyForDistance.Get()) t->SetText(std::to_string(_shownDistanceMoney));
    if (Text* t = _moneyForKills.Get()) t->SetText(std::to_string(_shownKillMoney));
    if (Text* t = _totalMoney.Get()) t->SetText(std::to_string(_shownTotalMoney));
    if (Image* fill = _levelProgressFillLayer.Get()) fill->SetFillAmount(completePercent);
    if (button) {
        button->SetInteractable(true);
        button->Show(true);
    }
    transform().SetLocalScale(Vec3(1.0f));
}

void ResultWindow::HideResult(MyButton* button) {
    transform().SetLocalScale(Vec3(0.0f));
    if (button) {
        button->SetInteractable(false);
        button->Show(false);
    }
}

}  // namespace horde
