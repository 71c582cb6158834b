/*
 * Starts one delayed fade on a canvas group and lets the tween's callbacks switch its input flags.
 * Show and Hide follow the same path: check the arguments, kill the group's earlier tweens, start
 * the fade. The callbacks run after the call has returned, so those that touch the group go
 * through a Ref.
 */
#include "game/ui/CanvasGroupExtension.h"

#include <cmath>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"

namespace horde {

namespace {

bool CheckNotNegative(float duration, float delay) {
    // Duration is tested first, so when both are negative the log names only duration.
    const char* negative = duration < 0 ? "duration" : delay < 0 ? "delay" : nullptr;
    if (!negative) return true;
    Log::Error("Value cannot be negative (Parameter '{}')", negative);
    return false;
}

}  // namespace

bool CanvasGroupExtension::Show(CanvasGroup& canvasGroup, float duration, float delay,
                                std::function<void()> callback) {
    if (!CheckNotNegative(duration, delay)) return false;
    // Comes after the check, so a refused call leaves a running fade alone. Without it an earlier
    // Hide could still be pulling the opacity towards 0.
    Tweens::Kill(canvasGroup);
    Ref<CanvasGroup> group(&canvasGroup);
    DOFade(canvasGroup, 1.0f, duration).SetDelay(delay).OnComplete([group, callback = std::move(callback)] {
        if (CanvasGroup* g = group.Get()) {
            g->SetInteractable(true);
            g->SetBlocksRaycasts(true);
        }
        if (callback) callback();
    });
    return true;
}

bool CanvasGroupExtension::Hide(CanvasGroup& canvasGroup, float duration, float delay,
                                std::function<void()> callback) {
    if (!CheckNotNegative(duration, delay)) return false;
    Tweens::Kill(canvasGroup);
    Ref<CanvasGroup> group(&canvasGroup);
    DOFade(canvasGroup, 0.0f, duration)
        .SetDelay(delay)
        .OnStart([group] {
            if (CanvasGroup* g = group.Get()) {
                g->SetInteractable(false);
                g->SetBlocksRaycasts(false);
            }
        })
        .OnComplete([callback = std::move(callback)] {
            if (callback) callback();
        });
    return true;
}

void CanvasGroupExtension::Set(CanvasGroup& canvasGroup, float alpha, bool interactable,
                               bool blocksRaycasts) {
    canvasGroup.SetAlpha(alpha);
    canvasGroup.SetInteractable(interactable);
    canvasGroup.SetBlocksRaycasts(blocksRaycasts);
}

bool CanvasGroupExtension::IsActive(const CanvasGroup& canvasGroup) {
    // Judges opacity alone, not the input flags: 0.999 is off by 0.001 and does not count as
    // active.
    return std::abs(canvasGroup.alpha() - 1.0f) <= 1e-5f;
}

}  // namespace horde
