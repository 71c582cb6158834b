#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/common/LevelProgress.h"
#include "game/flow/LevelManagerController.h"
#include "game/ui/SceneUI.h"

#include "engine/fx/ParticleSystem.h"

namespace horde {

class MergeManager;

class Level;
class LevelManagerBase;

// The game controller of the game scene: wires the window buttons to the level flow, asks the level manager
// for the level of the saved index, shows the result windows, and between two levels saves the money, reports
// to analytics and waits for the interstitial's callback before loading the next or the same level.
class MainController : public Component {
    HORDE_COMPONENT(MainController)
public:
    static void Describe(Fields<MainController>& f) {
        f.Field("_sceneUI", &MainController::_sceneUI)
            .Field("_levelManagerController", &MainController::_levelManagerController)
            .Field("_fireworksParticleSystem", &MainController::_fireworksParticleSystem);
    }

    // Sets the frame rate (60).
    void Awake() override;
    // Wires the buttons and the manager, then loads the level of the saved index.
    void Start() override;

    // The developer tools' level picker: loads the level of the saved index at once, and leaves the screen as
    // a fresh load of it would (no result window or rate-us pop-up of the attempt before, no pending
    // continue). No money is saved, no analytics report or interstitial is made.
    void ReloadLevel();

    // Code-built scenes set the references here; content sets them through Describe.
    void SetReferences(SceneUI* sceneUI, LevelManagerController* levelManagerController) {
        _sceneUI = sceneUI;
        _levelManagerController = levelManagerController;
    }

private:
    LevelManagerBase* Manager() const;
    Level* CurrentLevel() const;

    // Button handlers.
    void StartLevel();
    void RestartGameInGame();
    void NextLevel();
    void RestartGameFailedScreen();
    // Delayed steps (0.23 s after the button).
    void NextLevelWithDelay();
    void RestartGameFalse();

    void RestartGame(bool gameScreen);
    void InterstitialClosed();
    void LoadLevel();
    void ShowInterstitial(const char* placement);

    // Manager events.
    void LevelManager_OnLevelLoaded();
    void LevelManager_OnLevelCompleted(float completePercent, int moneyForKills);
    void LevelManager_OnLevelNotPassed(float completePercent, int moneyForKills);
    // Level events.
    void CurrentLevel_OnProgressUpdated(LevelProgress levelProgress);
    void CurrentLevel_OnSetLastLevelProgress(float lastTryProgress);
    void MergeBoard_OnPlayerActed();
    void MergeBoard_OnStartLevelPressed();

    void UnsubscribeProgress();
    void StopFireworks();
    void PlayFireworks();

    Ref<SceneUI> _sceneUI;
    Ref<LevelManagerController> _levelManagerController;
    Ref<ParticleSystem> _fireworksParticleSystem;
    // The level whose progress this controller listens to.
    Ref<Level> _listenedLevel;
    // The level's merge board: a buy, a pick-up or the start press sends the tap-to-play button away.
    Ref<MergeManager> _listenedBoard;
    Ref<LevelManagerBase> _manager;
};

}  // namespace horde
