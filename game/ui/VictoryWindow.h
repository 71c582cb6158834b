#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "game/ui/MyButton.h"
#include "game/ui/ResultWindow.h"

namespace horde {

// The window after a win, with the completed level number and the continue button.
class VictoryWindow : public ResultWindow {
    HORDE_COMPONENT(VictoryWindow)
public:
    static void Describe(Fields<VictoryWindow>& f) {
        f.Inherit<ResultWindow>()
            .Field("_continueButton", &VictoryWindow::_continueButton)
            .Field("_completedLevelNumberText", &VictoryWindow::_completedLevelNumberText);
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

    // Code-built scenes set the button here (it subscribes at once when the window is enabled).
    void SetContinueButton(MyButton* button);

private:
    Ref<MyButton> _continueButton;
    Ref<Text> _completedLevelNumberText;
};

}  // namespace horde
