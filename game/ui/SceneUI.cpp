/*
 * Passes calls on to the game, victory and losing windows, skipping a window whose reference is
 * empty. Start hides them through their own Enable, while the result setters hand the level's
 * progress and kill money to one window's Set.
 */
#include "game/ui/SceneUI.h"

#include "engine/core/GameObject.h"
#include "game/ui/GameWindow.h"
#include "game/ui/LosingWindow.h"
#include "game/ui/VictoryWindow.h"

namespace horde {

void SceneUI::Start() {
    HideAll();
}

void SceneUI::HideAll() {
    if (horde::GameWindow* w = _gameWindow.Get()) w->Enable(false, -1, -1);
    if (horde::VictoryWindow* w = _victoryWindow.Get()) w->Enable(false, -1, -1);
    if (horde::LosingWindow* w = _losingWindow.Get()) w->Enable(false, -1, -1);
}

void SceneUI::SetActiveAllWindow(bool value) {
    // Works on the window's object itself and does not go through Enable, unlike HideAll.
    if (horde::GameWindow* w = _gameWindow.Get()) w->gameObject().SetActive(value);
    if (horde::VictoryWindow* w = _victoryWindow.Get()) w->gameObject().SetActive(value);
    if (horde::LosingWindow* w = _losingWindow.Get()) w->gameObject().SetActive(value);
}

void SceneUI::SetWinWindow(float completePercent, int moneyForKills) {
    if (horde::VictoryWindow* w = _victoryWindow.Get()) w->Set(completePercent, moneyForKills);
}

void SceneUI::SetLosingWindow(float completePercent, int moneyForKills) {
    if (horde::LosingWindow* w = _losingWindow.Get()) w->Set(completePercent, moneyForKills);
}

}  // namespace horde
