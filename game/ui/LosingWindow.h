/*
 * Declares a result window that listens to its restart button while enabled and hides the result
 * on its click.
 */
#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "game/ui/MyButton.h"
#include "game/ui/ResultWindow.h"

namespace horde {

// The window after a loss, with the restart button.
class LosingWindow : public ResultWindow {
    HORDE_COMPONENT(LosingWindow)
public:
    static void Describe(Fields<LosingWindow>& f) {
        f.Inherit<ResultWindow>()
            .Field("_restartButton", &LosingWindow::_restartButton)
            .Field("_fadedText", &LosingWindow::_fadedText);
    }

    MyButton* RestartButton() const { return _restartButton.Get(); }

    void OnEnable() override;
    void OnDisable() override;

    void Set(float completePercent, int moneyForKills);
    void HideButton();

    void SetRestartButton(MyButton* button);

private:
    // May be null: it comes from content or SetRestartButton, and the subscribing code checks it
    // before use.
    Ref<MyButton> _restartButton;
    Ref<Text> _fadedText;
};

}  // namespace horde
