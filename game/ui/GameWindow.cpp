#include "game/ui/GameWindow.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/Statistics.h"
#include "game/ui/MyButton.h"
#include "game/views/Helper.h"

namespace horde {

namespace {
constexpr float kLevelTextFadeSeconds = 0.25f;

RectTransform* RectOf(Image* image) {
    // A missing image gives a null rect, which BarWidth and MoveHorizontally both accept, so the
    // bar and its markers are optional.
    return image ? image->GetComponent<RectTransform>() : nullptr;
}
}  // namespace

void GameWindow::Enable(bool value, float delay, float duration) {
    // On hiding as well as on showing the next show gets a fresh label and an empty bar. A hidden window
    // fades out showing what it showed (a win has already advanced the number; the bar stays where the run
    // ended), so on hiding that waits until the window has gone.
    _refreshWhenHidden = !value && enabled();
    CanvasBasedWindow::Enable(value, delay, duration);
    if (MyButton* settings = _settingsButton.Get()) settings->Show(value);
    if (MyButton* restart = _restartButton.Get()) restart->Show(value);
    if (MyButton* tap = _tapToPlayButton.Get()) tap->Show(value);
    if (value)
        StartPulse();
    else
        StopPulse();
    if (value && enabled()) RefreshForNextShow();
}

void GameWindow::StartPulse() {
    Transform* pulse = _tapToPlayPulse.Get();
    if (!pulse || _pulsing) return;
    _pulsing = true;
    _pulseRestScale = pulse->localScale();
    DOScale(*pulse, _pulseRestScale * _tapToPlayPulseScale, _tapToPlayPulseSeconds)
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo);
}

void GameWindow::StopPulse() {
    Transform* pulse = _tapToPlayPulse.Get();
    if (!pulse || !_pulsing) return;
    _pulsing = false;
    Tweens::Kill(*pulse);
    pulse->SetLocalScale(_pulseRestScale);
}

void GameWindow::Update() {
    MyButton* tap = _tapToPlayButton.Get();
    if (!tap || !tap->IsShown() || Input::touchCount() == 0) return;
    const Touch touch = Input::GetTouch(0);
    if (touch.phase != TouchPhase::Began || IsTakenAbove(touch.position)) return;
    OnTouchToPlay.Raise();
}

bool GameWindow::IsTakenAbove(Vec2 screen) const {
    const EventSystem* events = EventSystem::current();
    if (!events) return false;
    const Canvas* own = GetComponent<Canvas>();
    const int ownOrder = own ? own->sortingOrder() : 0;
    events->RaycastAll(screen, _hits);
    return !_hits.empty() && _hits.front().screenSpace && _hits.front().sortingOrder > ownOrder;
}

void GameWindow::OnHidden() {
    if (!_refreshWhenHidden) return;
    _refreshWhenHidden = false;
    RefreshForNextShow();
}

void GameWindow::RefreshForNextShow() {
    UpdateLevelText();
    ResetProgressBar();
    ShowLevelText();
}

void GameWindow::UpdateLevelText() {
    // Kept in the window as well, so LevelText() answers even without a Text.
    _levelText = fmt::format("LEVEL {}", Statistics::PlayerLevel());
    if (Text* text = _currentLevelText.Get()) text->SetText(_levelText);
}

void GameWindow::ResetProgressBar() {
    _progressFill = 0;
    if (Image* bar = _progressImage.Get()) bar->SetFillAmount(0);
}

void GameWindow::Awake() {
    _indicatorRectTransform = RectOf(_indicator.Get());
    _lastTryRectTransform = RectOf(_lastTryPos.Get());
    _progressBarRectTransform = RectOf(_progressImage.Get());
    CanvasBasedWindow::Awake();
    Helper::GetWait(_hideLevelTextInterval);
}

bool GameWindow::IsLevelTextVisible() const {
    Text* text = _currentLevelText.Get();
    return text ? text->color().a > 0 : !_levelTextHidden;
}

void GameWindow::ShowLevelText() {
    if (_hideLevelTextPending) {
        // Either the wait or the colour fade may be in progress, so both are stopped; one left
        // running would fade out the text made white below.
        StopRoutine(_hideLevelTextCoroutine);
        if (Text* text = _currentLevelText.Get()) Tweens::Kill(*text);
        _hideLevelTextPending = false;
    }
    _levelTextHidden = false;
    if (Text* text = _currentLevelText.Get()) text->SetColor(Color{1, 1, 1, 1});
}

void GameWindow::HideTapToPlay() {
    if (MyButton* tap = _tapToPlayButton.Get(); tap && tap->IsShown()) tap->Show(false);
    StopPulse();
}

void GameWindow::HideLevelTextAfterDelay() {
    // Set before the routine starts, so a show during the wait knows there is a hide to cancel.
    _hideLevelTextPending = true;
    _hideLevelTextCoroutine = StartRoutine(HideLevelText());
}

// The hide stays pending through the colour fade, so a show during the fade stops the fade too.
Routine GameWindow::HideLevelText() {
    co_await Helper::GetWait(_hideLevelTextInterval);
    Text* text = _currentLevelText.Get();
    if (!text) {
        _levelTextHidden = true;
        _hideLevelTextPending = false;
        co_return;
    }
    // The alpha alone fades: a fade of the whole colour to transparent black would pass through grey. Once
    // gone the text takes transparent black, as the colour fade would have left it.
    Ref<GameWindow> self(this);
    Ref<Text> textRef(text);
    DOFade(*text, 0.0f, kLevelTextFadeSeconds).OnComplete([self, textRef] {
        if (Text* faded = textRef.Get()) faded->SetColor(Color{0, 0, 0, 0});
        if (GameWindow* window = self.Get()) {
            window->_levelTextHidden = true;
            window->_hideLevelTextPending = false;
        }
    });
}

float GameWindow::BarWidth() const {
    RectTransform* bar = _progressBarRectTransform.Get();
    return bar ? bar->rect().width : 0.0f;
}

void GameWindow::MoveHorizontally(RectTransform* element, float x) {
    if (!element) return;
    Vec2 position = element->anchoredPosition();
    position.x = x;
    element->SetAnchoredPosition(position);
}

void GameWindow::UpdateProgressBar(LevelProgress levelProgress) {
    // The bar keeps the value clamped; the indicator follows what the bar took.
    const float value = levelProgress.CurrentValue;
    // This value stands when there is no bar image. NaN is caught first because std::clamp would
    // let it through.
    _progressFill = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    if (Image* bar = _progressImage.Get()) {
        bar->SetFillAmount(value);
        _progressFill = bar->fillAmount();
    }
    const float w = BarWidth();
    // With a bar 400 wide, a fill of 0 gives x = -200, 0.25 gives -100 and 1 gives 200.
    MoveHorizontally(_indicatorRectTransform.Get(), w * _progressFill - w * 0.5f);
}

void GameWindow::SetLastTryPosition(float lastTryProgress) {
    // A best try outside 0..1 can only come from a bad saved value; the marker stays on the bar.
    _lastTryProgress = std::isnan(lastTryProgress) ? 0.0f : std::clamp(lastTryProgress, 0.0f, 1.0f);
    const float w = BarWidth();
    MoveHorizontally(_lastTryRectTransform.Get(), w * _lastTryProgress - w * 0.5f);
}

}  // namespace horde
