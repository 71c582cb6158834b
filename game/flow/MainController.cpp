#include "game/flow/MainController.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/common/MySound.h"
#include "game/common/ResourceHandler.h"
#include "game/common/Statistics.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManagerBase.h"
#include "game/flow/LevelManagerController.h"
#include "game/merge/MergeManager.h"
#include "game/services/MyAdsManager.h"
#include "game/services/MyAnalyticsManager.h"
#include "game/services/RateUsManager.h"
#include "game/ui/GameWindow.h"
#include "game/ui/LosingWindow.h"
#include "game/ui/MyButton.h"
#include "game/ui/MyVibration.h"
#include "game/ui/SceneUI.h"
#include "game/ui/VictoryWindow.h"

namespace horde {

void MainController::Awake() {
    Application::SetTargetFrameRate(60);
}

// Null until Start has picked the manager, and also when none was found, so callers check the
// result.
LevelManagerBase* MainController::Manager() const {
    return _manager.Get();
}

Level* MainController::CurrentLevel() const {
    LevelManagerBase* manager = Manager();
    return manager ? manager->CurrentLevel() : nullptr;
}

void MainController::Start() {
    LevelManagerController* chooser = _levelManagerController.Get();
    if (!chooser) {
        Log::Error("MainController: set _levelManagerController in the game scene; no level can be loaded");
        return;
    }
    chooser->Initialize();

    if (SceneUI* ui = _sceneUI.Get()) {
        if (GameWindow* game = ui->GameWindow()) {
            if (MyButton* b = game->TapToPlayButton())
                b->OnClick.Subscribe(this, &MainController::StartLevel);
            // The button is a hint: any touch of the game plays, not only one on it.
            game->OnTouchToPlay.Subscribe(this, &MainController::StartLevel);
            if (MyButton* b = game->RestartButton())
                b->OnClick.Subscribe(this, &MainController::RestartGameInGame);
        }
        if (VictoryWindow* victory = ui->VictoryWindow()) {
            if (MyButton* b = victory->ContinueButton())
                b->OnClick.Subscribe(this, &MainController::NextLevel);
        }
        if (LosingWindow* losing = ui->LosingWindow()) {
            if (MyButton* b = losing->RestartButton())
                b->OnClick.Subscribe(this, &MainController::RestartGameFailedScreen);
        }
    }

    _manager = chooser->Current();
    if (LevelManagerBase* manager = Manager()) {
        manager->OnLevelLoaded.Subscribe(this, &MainController::LevelManager_OnLevelLoaded);
        manager->OnLevelCompleted.Subscribe(this, &MainController::LevelManager_OnLevelCompleted);
        manager->OnLevelNotPassed.Subscribe(this, &MainController::LevelManager_OnLevelNotPassed);
    }
    LoadLevel();
}

void MainController::LoadLevel() {
    if (LevelManagerBase* manager = Manager()) manager->LoadLevel();
}

// Runs inside the level's own Start, before the level raises OnSetLastLevelProgress. Subscribing
// any later would miss that single event, and the last-try marker would not be set.
void MainController::LevelManager_OnLevelLoaded() {
    StopFireworks();
    Level* level = CurrentLevel();
    // Drops the previous level and board first, so that a handler is never registered twice and an
    // old level cannot move the new level's bar.
    UnsubscribeProgress();
    if (level) {
        level->OnProgressUpdated.Subscribe(this, &MainController::CurrentLevel_OnProgressUpdated);
        level->OnSetLastLevelProgress.Subscribe(this, &MainController::CurrentLevel_OnSetLastLevelProgress);
        _listenedLevel = level;
        // Found once a load, among the level's own objects.
        if (MergeManager* board = level->gameObject().GetComponentInChildren<MergeManager>()) {
            // Two handlers share this event: the first hides the tap button in every case, the
            // second starts play only if the level text is not already hiding.
            board->OnStartLevelPressed.Subscribe(this, &MainController::MergeBoard_OnPlayerActed);
            board->OnStartLevelPressed.Subscribe(this, &MainController::MergeBoard_OnStartLevelPressed);
            board->OnBuyInfestedButtonPressed.Subscribe(this, &MainController::MergeBoard_OnPlayerActed);
            board->OnPickUpInfested.Subscribe(this, &MainController::MergeBoard_OnPlayerActed);
            _listenedBoard = board;
        }
    }
    if (SceneUI* ui = _sceneUI.Get()) {
        if (horde::VictoryWindow* w = ui->VictoryWindow()) w->Enable(false, -1, -1);
        if (horde::GameWindow* w = ui->GameWindow()) w->Enable(true, -1, -1);
    }
    // The zero-based saved index as text, not the displayed number.
    MyAnalyticsManager::LevelStart(std::to_string(Statistics::CurrentLevelIndex()), "default", "easy");
    // The level counts as started as soon as it has loaded, so the in-game restart button works
    // even before a tap to play.
    if (level) level->SetLevelStarted(true);
}

void MainController::CurrentLevel_OnSetLastLevelProgress(float lastTryProgress) {
    // Once per level.
    if (Level* level = _listenedLevel.Get())
        level->OnSetLastLevelProgress.Unsubscribe(this, &MainController::CurrentLevel_OnSetLastLevelProgress);
    if (SceneUI* ui = _sceneUI.Get())
        if (horde::GameWindow* w = ui->GameWindow()) w->SetLastTryPosition(lastTryProgress);
}

void MainController::CurrentLevel_OnProgressUpdated(LevelProgress levelProgress) {
    if (SceneUI* ui = _sceneUI.Get())
        if (horde::GameWindow* w = ui->GameWindow()) w->UpdateProgressBar(levelProgress);
}

// Uses the remembered level and board, not CurrentLevel, so it detaches from the objects that were
// really subscribed to. The references are cleared afterwards, which makes a repeated call
// harmless: the second one finds nothing to do.
void MainController::UnsubscribeProgress() {
    if (Level* level = _listenedLevel.Get()) {
        level->OnProgressUpdated.Unsubscribe(this, &MainController::CurrentLevel_OnProgressUpdated);
        level->OnSetLastLevelProgress.Unsubscribe(this, &MainController::CurrentLevel_OnSetLastLevelProgress);
    }
    _listenedLevel.Reset();
    if (MergeManager* board = _listenedBoard.Get()) {
        board->OnStartLevelPressed.Unsubscribe(this, &MainController::MergeBoard_OnPlayerActed);
        board->OnStartLevelPressed.Unsubscribe(this, &MainController::MergeBoard_OnStartLevelPressed);
        board->OnBuyInfestedButtonPressed.Unsubscribe(this, &MainController::MergeBoard_OnPlayerActed);
        board->OnPickUpInfested.Unsubscribe(this, &MainController::MergeBoard_OnPlayerActed);
    }
    _listenedBoard.Reset();
}

// A player who goes to the board (a buy, a pick-up, the start) without tapping to play has no more use for
// the button, and it would stay over the board and the run.
void MainController::MergeBoard_OnPlayerActed() {
    if (SceneUI* ui = _sceneUI.Get())
        if (horde::GameWindow* w = ui->GameWindow()) w->HideTapToPlay();
}

// Starting the run is the last moment to tap to play: a player who went straight to the board has started
// playing all the same, and without the tap the level text would stay over the whole run. A tap that came
// first keeps its own timing.
void MainController::MergeBoard_OnStartLevelPressed() {
    if (SceneUI* ui = _sceneUI.Get())
        if (horde::GameWindow* w = ui->GameWindow(); w && !w->IsLevelTextHiding()) StartLevel();
}

// Reached from the tap button and, when no tap came first, from the board's start button.
void MainController::StartLevel() {
    if (SceneUI* ui = _sceneUI.Get())
        if (horde::GameWindow* w = ui->GameWindow()) {
            w->HideLevelTextAfterDelay();
            w->HideTapToPlay();
        }
    if (Level* level = CurrentLevel()) level->SetLevelStarted(true);
}

void MainController::LevelManager_OnLevelCompleted(float completePercent, int moneyForKills) {
    UnsubscribeProgress();
    // The level manager has already saved the next level's index: the level's money goes with it, so a player
    // who quits on the result window keeps what the window shows.
    ResourceHandler::SaveData();
    PlayFireworks();
    if (SceneUI* ui = _sceneUI.Get()) {
        if (horde::GameWindow* w = ui->GameWindow()) w->Enable(false, -1, -1);
        if (horde::VictoryWindow* w = ui->VictoryWindow()) w->Enable(true, -1, -1);
        ui->SetWinWindow(completePercent, moneyForKills);
    }
    RateUsManager::IncreaseNumberOfSessions();
    MyVibration::Haptic(MyHapticTypes::Selection);
    MySound::Play(MySoundTypes::Win);
    MyAnalyticsManager::LevelWin(0);
}

void MainController::LevelManager_OnLevelNotPassed(float completePercent, int moneyForKills) {
    UnsubscribeProgress();
    ResourceHandler::SaveData();
    if (SceneUI* ui = _sceneUI.Get()) {
        if (horde::GameWindow* w = ui->GameWindow()) w->Enable(false, -1, -1);
        if (horde::LosingWindow* w = ui->LosingWindow()) w->Enable(true, -1, -1);
        ui->SetLosingWindow(completePercent, moneyForKills);
    }
    MyVibration::Haptic(MyHapticTypes::Selection);
    MySound::Play(MySoundTypes::Lose);
    MyAnalyticsManager::LevelFailed(0, 0);
}

void MainController::NextLevel() {
    ResourceHandler::SaveData();
    // 0.23 s: just after the victory window has shrunk away (0.21 s).
    Invoke(&MainController::NextLevelWithDelay, 0.23f);
}

void MainController::NextLevelWithDelay() {
    ShowInterstitial("Next Level");
}

void MainController::RestartGameFailedScreen() {
    // Waits as long as NextLevel does before going on; the resources are saved later, in
    // RestartGame.
    Invoke(&MainController::RestartGameFalse, 0.23f);
}

// Gives Invoke a method without parameters and supplies the false that marks a restart from the
// losing window.
void MainController::RestartGameFalse() {
    RestartGame(false);
}

// Restarts at once, without the delay used by the result windows. The press is ignored while there
// is no level or it has not started.
void MainController::RestartGameInGame() {
    Level* level = CurrentLevel();
    if (level && level->LevelStarted()) RestartGame(true);
}

// gameScreen only tells analytics where the restart came from: true from the running game, false
// from the losing window.
void MainController::RestartGame(bool gameScreen) {
    // After an in-game restart the old level may still be running while the advertisement shows;
    // detaching keeps its samples, one every 0.1 s, away from the progress bar.
    UnsubscribeProgress();
    if (SceneUI* ui = _sceneUI.Get())
        if (horde::LosingWindow* w = ui->LosingWindow()) w->Enable(false, -1, -1);
    ResourceHandler::SaveData();
    MyAnalyticsManager::LevelRestart(gameScreen);
    ShowInterstitial("Restart");
}

void MainController::ReloadLevel() {
    // A continue or try again pressed just before would load a second level after this one.
    CancelInvoke();
    UnsubscribeProgress();
    if (SceneUI* ui = _sceneUI.Get()) {
        if (horde::VictoryWindow* w = ui->VictoryWindow()) w->Enable(false, -1, -1);
        if (horde::LosingWindow* w = ui->LosingWindow()) w->Enable(false, -1, -1);
    }
    if (RateUsManager* rateUs = RateUsManager::Instance()) rateUs->CloseCurrentPopUp();
    LoadLevel();
}

void MainController::ShowInterstitial(const char* placement) {
    // The façade may call back much later (after the advertisement): only a live controller goes on.
    Ref<MainController> self(this);
    // The lambda holds a reference, not a raw this, and looks the controller up only when called;
    // if it is gone by then, no level is loaded.
    MyAdsManager::InterstitialShow(
        [self] {
            if (MainController* controller = self.Get()) controller->InterstitialClosed();
        },
        placement);
}

// Next level and restart both end here. The saved index alone decides which level comes: a win has
// already advanced it, a loss or a restart has not.
void MainController::InterstitialClosed() {
    LoadLevel();
}

void MainController::StopFireworks() {
    if (ParticleSystem* fireworks = _fireworksParticleSystem.Get()) {
        fireworks->Stop();
        fireworks->gameObject().SetActive(false);
    }
}

void MainController::PlayFireworks() {
    if (ParticleSystem* fireworks = _fireworksParticleSystem.Get()) {
        // Undoes the deactivation in StopFireworks before playing; Play is skipped when the effect
        // is already running, so it is not started twice.
        fireworks->gameObject().SetActive(true);
        if (!fireworks->isPlaying()) fireworks->Play();
    }
}

}  // namespace horde
