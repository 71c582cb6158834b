#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/ui/GameWindow.h"
#include "game/ui/LosingWindow.h"
#include "game/ui/VictoryWindow.h"

namespace horde {

// Holds the three windows of the game scene and hides them on its first update.
class SceneUI : public Component {
    HORDE_COMPONENT(SceneUI)
public:
    static void Describe(Fields<SceneUI>& f) {
        f.Field("_gameWindow", &SceneUI::_gameWindow)
            .Field("_victoryWindow", &SceneUI::_victoryWindow)
            .Field("_losingWindow", &SceneUI::_losingWindow);
    }

    horde::GameWindow* GameWindow() const { return _gameWindow.Get(); }
    horde::VictoryWindow* VictoryWindow() const { return _victoryWindow.Get(); }
    horde::LosingWindow* LosingWindow() const { return _losingWindow.Get(); }

    void Start() override;

    // Enable(false, -1, -1) on the game window, then the victory window, then the losing window.
    void HideAll();
    // Developer tools: activates or deactivates the three windows' objects.
    void SetActiveAllWindow(bool value);
    void SetWinWindow(float completePercent, int moneyForKills);
    void SetLosingWindow(float completePercent, int moneyForKills);

    // Code-built scenes set the windows here; content sets them through Describe.
    void SetWindows(horde::GameWindow* game, horde::VictoryWindow* victory, horde::LosingWindow* losing) {
        _gameWindow = game;
        _victoryWindow = victory;
        _losingWindow = losing;
    }

private:
    Ref<horde::GameWindow> _gameWindow;
    Ref<horde::VictoryWindow> _victoryWindow;
    Ref<horde::LosingWindow> _losingWindow;
};

}  // namespace horde
