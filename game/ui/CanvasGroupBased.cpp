/*
 * Shows and hides a panel through its canvas group. Enable resolves the timings and runs ShowStep,
 * at once or after the show delay; ShowStep sets or fades the opacity and passes on to
 * EnableInteractable, which switches the input once the duration has passed. Both waits share one
 * routine handle, so a newer wait replaces the older.
 */
#include "game/ui/CanvasGroupBased.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "game/views/Helper.h"

namespace horde {

void CanvasGroupBased::Awake() {
    WarmWaits();
}

void CanvasGroupBased::Restart(Routine step) {
    StopRoutine(_coroutine);
    _coroutine = StartRoutine(std::move(step));
}

void CanvasGroupBased::Enable(bool value, float delay, float duration) {
    ResolveTimings(value, delay, duration);
    if (value && delay > 0) return Restart(DelayedShow(value, delay, duration));
    ShowStep(value, duration);
}

Routine CanvasGroupBased::DelayedShow(bool value, float delay, float duration) {
    co_await Helper::GetWait(delay);
    ShowStep(value, duration);
}

void CanvasGroupBased::ShowStep(bool value, float duration) {
    // Changes as the step begins, so during a fade-out the panel already counts as hidden.
    _isShown = value;
    const float target = value ? 1.0f : 0.0f;
    if (CanvasGroup* group = _canvasGroup.Get()) {
        if (duration > 0)
            DOFade(*group, target, duration);
        else
            group->SetAlpha(target);
    }
    OnEnableAll.Raise(enabled());
    EnableInteractable(value, duration);
}

void CanvasGroupBased::EnableInteractable(bool enabled, float duration) {
    if (duration > 0) return Restart(DelayedInteractable(enabled, duration));
    if (CanvasGroup* group = _canvasGroup.Get()) {
        group->SetBlocksRaycasts(enabled);
        group->SetInteractable(enabled);
    }
    OnEnableInteractable.Raise(enabled);
    OnEnableEnd(enabled);
}

Routine CanvasGroupBased::DelayedInteractable(bool enabled, float duration) {
    co_await Helper::GetWait(duration);
    // Zero takes the immediate branch, so the wait is not started again.
    EnableInteractable(enabled, 0);
}

}  // namespace horde
