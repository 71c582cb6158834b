#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/CanvasBasedWindow.h"
#include "game/ui/MyButton.h"

namespace horde {

// The window after a loss: the level's money in three numbers, the progress reached and the restart button.
// Grows with the window framework: the shrink tween of HideButton comes with the tweens; until then the
// window's scale drops to 0 at once.
class LosingWindow : public CanvasBasedWindow {
    HORDE_COMPONENT(LosingWindow)
public:
    static void Describe(Fields<LosingWindow>& f) {
        f.Inherit<CanvasBasedWindow>()
            .Field("_restartButton", &LosingWindow::_restartButton)
            .Field("_fadedText", &LosingWindow::_fadedText)
            .Field("_moneyForDistance", &LosingWindow::_moneyForDistance)
            .Field("_moneyForKills", &LosingWindow::_moneyForKills)
            .Field("_totalMoney", &LosingWindow::_totalMoney)
            .Field("_levelProgressFillLayer", &LosingWindow::_levelProgressFillLayer);
    }

    MyButton* RestartButton() const { return _restartButton.Get(); }

    void OnEnable() override;
    void OnDisable() override;

    void Set(float completePercent, int moneyForKills);
    void HideButton();

    int ShownDistanceMoney() const { return _shownDistanceMoney; }
    int ShownKillMoney() const { return _shownKillMoney; }
    int ShownTotalMoney() const { return _shownTotalMoney; }

    void SetRestartButton(MyButton* button);

private:
    Ref<MyButton> _restartButton;
    Ref<Text> _fadedText;
    Ref<Text> _moneyForDistance;
    Ref<Text> _moneyForKills;
    Ref<Text> _totalMoney;
    Ref<Image> _levelProgressFillLayer;

    int _shownDistanceMoney = 0;
    int _shownKillMoney = 0;
    int _shownTotalMoney = 0;
};

}  // namespace horde
