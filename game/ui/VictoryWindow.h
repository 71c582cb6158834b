#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/CanvasBasedWindow.h"
#include "game/ui/MyButton.h"

namespace horde {

// The window after a win: the level's money in three numbers (distance, kills, total), the progress reached
// and the continue button. Grows with the window framework: the shrink tween of HideButton comes with the
// tweens; until then the window's scale drops to 0 at once.
class VictoryWindow : public CanvasBasedWindow {
    HORDE_COMPONENT(VictoryWindow)
public:
    static void Describe(Fields<VictoryWindow>& f) {
        f.Inherit<CanvasBasedWindow>()
            .Field("_continueButton", &VictoryWindow::_continueButton)
            .Field("_completedLevelNumberText", &VictoryWindow::_completedLevelNumberText)
            .Field("_moneyForDistance", &VictoryWindow::_moneyForDistance)
            .Field("_moneyForKills", &VictoryWindow::_moneyForKills)
            .Field("_totalMoney", &VictoryWindow::_totalMoney)
            .Field("_levelProgressFillLayer", &VictoryWindow::_levelProgressFillLayer);
    }

    MyButton* ContinueButton() const { return _continueButton.Get(); }

    void OnEnable() override;
    void OnDisable() override;

    void Enable(bool value, float delay, float duration) override;
    // Fills the window with the level's result (progress 0..1, money for kills).
    void Set(float completePercent, int moneyForKills);
    void HideButton();
    void RewardedLoaded(bool flag);
    void UpdateLevelText();

    // The three numbers last shown (distance, kills, total), for snapshots and tests.
    int ShownDistanceMoney() const { return _shownDistanceMoney; }
    int ShownKillMoney() const { return _shownKillMoney; }
    int ShownTotalMoney() const { return _shownTotalMoney; }

    // Code-built scenes set the button here (it subscribes at once when the window is enabled).
    void SetContinueButton(MyButton* button);

private:
    Ref<MyButton> _continueButton;
    Ref<Text> _completedLevelNumberText;
    Ref<Text> _moneyForDistance;
    Ref<Text> _moneyForKills;
    Ref<Text> _totalMoney;
    Ref<Image> _levelProgressFillLayer;

    int _shownDistanceMoney = 0;
    int _shownKillMoney = 0;
    int _shownTotalMoney = 0;
};

}  // namespace horde
