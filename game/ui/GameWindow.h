#pragma once

#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RaycastResult.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/LevelProgress.h"
#include "game/ui/CanvasBasedWindow.h"
#include "game/ui/MyButton.h"

namespace horde {

// The in-play window: the "LEVEL {0}" label, the progress bar with its indicator, the best-try marker and the
// tap-to-play, restart and settings buttons. The level text stays from each show until
// `_hideLevelTextInterval` seconds after tap to play, then fades out in 0.25 s.
class GameWindow : public CanvasBasedWindow {
    HORDE_COMPONENT(GameWindow)
public:
    static void Describe(Fields<GameWindow>& f) {
        f.Inherit<CanvasBasedWindow>()
            .Field("_currentLevelText", &GameWindow::_currentLevelText)
            .Field("_hideLevelTextInterval", &GameWindow::_hideLevelTextInterval)
            .Min("_hideLevelTextInterval", 0)
            .Field("_progressImage", &GameWindow::_progressImage)
            .Field("_indicator", &GameWindow::_indicator)
            .Field("_lastTryPos", &GameWindow::_lastTryPos)
            .Field("_restartButton", &GameWindow::_restartButton)
            .Field("_tapToPlayButton", &GameWindow::_tapToPlayButton)
            .Field("_settingsButton", &GameWindow::_settingsButton)
            .Field("_tapToPlayPulse", &GameWindow::_tapToPlayPulse)
            .Field("_tapToPlayPulseScale", &GameWindow::_tapToPlayPulseScale)
            .Min("_tapToPlayPulseScale", 0)
            .Field("_tapToPlayPulseSeconds", &GameWindow::_tapToPlayPulseSeconds)
            .Min("_tapToPlayPulseSeconds", 0.05f);
    }

    // Raised on the frame a finger goes down anywhere while the tap-to-play hint shows, unless an element
    // of a canvas drawn over this window's (a pop-up) is under it: that touch belongs to the pop-up.
    Event<> OnTouchToPlay;

    MyButton* SettingsButton() const { return _settingsButton.Get(); }
    MyButton* RestartButton() const { return _restartButton.Get(); }
    MyButton* TapToPlayButton() const { return _tapToPlayButton.Get(); }

    void Awake() override;
    void Update() override;

    void Enable(bool value, float delay, float duration) override;
    void UpdateProgressBar(LevelProgress levelProgress);
    void SetLastTryPosition(float lastTryProgress);
    void HideLevelTextAfterDelay();
    // Pops the tap-to-play button away until the window is shown again (it has done its work once tapped,
    // and it would cover the merge board and the run).
    void HideTapToPlay();
    void UpdateLevelText();
    void ResetProgressBar();
    void ShowLevelText();

    // What the window shows, for snapshots and tests (the label text, the bar's fill, the marker's progress).
    const std::string& LevelText() const { return _levelText; }
    float ProgressFill() const { return _progressFill; }
    float LastTryProgress() const { return _lastTryProgress; }
    // Whether the level text can be seen (its colour is not fully transparent; mid-fade counts as seen).
    bool IsLevelTextVisible() const;
    // Whether the level text is on its way out or gone since the window was last shown (tap to play came).
    bool IsLevelTextHiding() const { return _hideLevelTextPending || _levelTextHidden; }

    // Code-built windows set their label, the level text's interval (seconds) and the bar's images here,
    // before the window wakes; content sets them through Describe.
    void SetParts(Text* levelText, float hideLevelTextInterval, Image* progress, Image* indicator,
                  Image* lastTry) {
        _currentLevelText = levelText;
        _hideLevelTextInterval = hideLevelTextInterval;
        _progressImage = progress;
        _indicator = indicator;
        _lastTryPos = lastTry;
    }
    // Code-built scenes set the buttons here; content sets them through Describe.
    void SetButtons(MyButton* tapToPlay, MyButton* restart, MyButton* settings) {
        _tapToPlayButton = tapToPlay;
        _restartButton = restart;
        _settingsButton = settings;
    }

protected:
    void OnHidden() override;

private:
    void RefreshForNextShow();
    void StartPulse();
    void StopPulse();
    bool IsTakenAbove(Vec2 screen) const;
    Routine HideLevelText();
    static void MoveHorizontally(RectTransform* element, float x);
    float BarWidth() const;

    Ref<Text> _currentLevelText;
    float _hideLevelTextInterval = 1.0f;
    Ref<Image> _progressImage;
    Ref<Image> _indicator;
    Ref<Image> _lastTryPos;
    Ref<MyButton> _restartButton;
    Ref<MyButton> _tapToPlayButton;
    Ref<MyButton> _settingsButton;
    // The part of the tap-to-play hint that breathes (its label), so the button's own pop keeps its scale.
    Ref<Transform> _tapToPlayPulse;
    float _tapToPlayPulseScale = 1.12f;
    float _tapToPlayPulseSeconds = 0.6f;  // one way; the pulse goes out and back
    RoutineHandle _hideLevelTextCoroutine;
    Ref<RectTransform> _progressBarRectTransform;
    Ref<RectTransform> _indicatorRectTransform;
    Ref<RectTransform> _lastTryRectTransform;

    std::string _levelText;
    float _progressFill = 0;
    float _lastTryProgress = 0;
    // Set from tap to play until the level text has faded out (or a show stopped the hide).
    bool _hideLevelTextPending = false;
    bool _levelTextHidden = false;
    // A hide asked for a fresh label and bar once the window has gone.
    bool _refreshWhenHidden = false;
    Vec3 _pulseRestScale{1};
    bool _pulsing = false;
    // Scratch list of the touch test, reused so a touch allocates only while it grows.
    mutable std::vector<RaycastResult> _hits;
};

}  // namespace horde
