#include "game/ui/ResultWindow.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "game/common/DistanceMoney.h"

namespace horde {

namespace {
constexpr float kShrinkSeconds = 0.21f;
}  // namespace

float ResultWindow::ShownProgress() const {
    if (Image* fill = _levelProgressFillLayer.Get()) return fill->fillAmount();
    return _shownProgress;
}

void ResultWindow::ShowResult(float completePercent, int moneyForKills, MyButton* button) {
    // The level pays nothing for a distance that ended behind the start, so the window shows 0 there too:
    // the numbers are the money the player got.
    _shownDistanceMoney = std::max(0, DistanceMoney(completePercent, moneyForKills));
    _shownKillMoney = moneyForKills;
    _shownTotalMoney =
        static_cast<int>(std::clamp<int64_t>(int64_t{_shownDistanceMoney} + moneyForKills, INT_MIN, INT_MAX));
    if (Text* t = _moneyForDistance.Get()) t->SetText(std::to_string(_shownDistanceMoney));
    if (Text* t = _moneyForKills.Get()) t->SetText(std::to_string(_shownKillMoney));
    if (Text* t = _totalMoney.Get()) t->SetText(std::to_string(_shownTotalMoney));
    _shownProgress = std::clamp(completePercent, 0.0f, 1.0f);
    if (Image* fill = _levelProgressFillLayer.Get()) fill->SetFillAmount(completePercent);
    if (button) {
        button->SetInteractable(true);
        button->Show(true);
    }
    // A shrink still running from the last button press would pull the refilled window back to nothing.
    _shrinkTween.Kill();
    SetWindowScale(1.0f);
}

void ResultWindow::HideResult(MyButton* button) {
    _shrinkTween.Kill();
    Ref<ResultWindow> self(this);
    auto scale = [self] {
        ResultWindow* window = self.Get();
        return window ? window->WindowScale() : 0.0f;
    };
    auto setScale = [self](float value) {
        if (ResultWindow* window = self.Get()) window->SetWindowScale(value);
    };
    _shrinkTween = DOTo(scale, setScale, 0.0f, kShrinkSeconds).SetTarget(transform());
    if (button) {
        button->SetInteractable(false);
        button->Show(false);
    }
}

}  // namespace horde
