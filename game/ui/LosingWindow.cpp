/*
 * Shows the loss result through the base window and hides it again when the restart button is
 * clicked.
 */
#include "game/ui/LosingWindow.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "game/ui/MyButton.h"

namespace horde {

void LosingWindow::OnEnable() {
    if (MyButton* button = _restartButton.Get()) button->OnClick.Subscribe(this, &LosingWindow::HideButton);
}

void LosingWindow::OnDisable() {
    if (MyButton* button = _restartButton.Get()) button->OnClick.Unsubscribe(this, &LosingWindow::HideButton);
}

// While the window is enabled the click subscription moves from the old button to the new one;
// while disabled the button is just stored and OnEnable subscribes to it. Null leaves the window
// without one.
void LosingWindow::SetRestartButton(MyButton* button) {
    if (MyButton* old = _restartButton.Get(); old && isActiveAndEnabled())
        old->OnClick.Unsubscribe(this, &LosingWindow::HideButton);
    _restartButton = button;
    if (button && isActiveAndEnabled()) button->OnClick.Subscribe(this, &LosingWindow::HideButton);
}

void LosingWindow::Set(float completePercent, int moneyForKills) {
    ShowResult(completePercent, moneyForKills, _restartButton.Get());
}

void LosingWindow::HideButton() {
    Log::Info("you lose");
    HideResult(_restartButton.Get());
}

}  // namespace horde
