#include "game/ui/CanvasBasedWindow.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "game/views/Helper.h"

namespace horde {

void CanvasBasedWindow::Awake() {
    if (!_canvas) _canvas = GetComponent<Canvas>();
    if (!_canvasGroup) _canvasGroup = GetComponent<CanvasGroup>();
}

void CanvasBasedWindow::Enable(bool value, float delay, float duration) {
    if (value) {
        if (Canvas* canvas = _canvas.Get()) canvas->SetEnabled(true);
    }
    if (delay < 0) delay = _showDelay;
    if (duration < 0) duration = value ? _fadeInDuration : _fadeOutDuration;
    if (value && delay > 0) {
        StopRoutine(_coroutine);
        _coroutine = StartRoutine(DelayedShow(value, delay, duration));
        return;
    }
    ShowStep(value, duration);
}

Routine CanvasBasedWindow::DelayedShow(bool value, float delay, float duration) {
    co_await Helper::GetWait(delay);
    ShowStep(value, duration);
}

void CanvasBasedWindow::ShowStep(bool value, float duration) {
    _isShown = value;
    if (CanvasGroup* group = _canvasGroup.Get()) group->SetAlpha(value ? 1.0f : 0.0f);
    if (!value) {
        if (Canvas* canvas = _canvas.Get()) canvas->SetEnabled(false);
    }
    OnEnabled.Raise(enabled());
    EnableInteractable(value, duration);
}

void CanvasBasedWindow::EnableInteractable(bool enabled, float duration) {
    if (duration > 0) {
        StopRoutine(_coroutine);
        _coroutine = StartRoutine(DelayedInteractable(enabled, duration));
        return;
    }
    _interactable = enabled;
    if (CanvasGroup* group = _canvasGroup.Get()) {
        group->SetBlocksRaycasts(enabled);
        group->SetInteractable(enabled);
    }
}

Routine CanvasBasedWindow::DelayedInteractable(bool enabled, float duration) {
    co_await Helper::GetWait(duration);
    EnableInteractable(enabled, 0);
}

}  // namespace horde
