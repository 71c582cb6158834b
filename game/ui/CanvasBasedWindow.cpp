#include "game/ui/CanvasBasedWindow.h"

#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "game/views/Helper.h"

namespace horde {

namespace {
// Every window fades in this time, whatever its configured durations (those only delay the input).
constexpr float kFadeSeconds = 0.25f;
}  // namespace

void CanvasBasedWindow::Awake() {
    if (!_canvas) _canvas = GetComponent<Canvas>();
    if (!_canvasGroup) _canvasGroup = GetComponent<CanvasGroup>();
    if (Canvas* canvas = _canvas.Get()) _canvasEnabled = canvas->enabled();
    WarmWaits();
}

void CanvasBasedWindow::Restart(Routine step) {
    StopRoutine(_coroutine);
    _coroutine = StartRoutine(std::move(step));
}

float CanvasBasedWindow::Alpha() const {
    if (CanvasGroup* group = _canvasGroup.Get()) return group->alpha();
    return _isShown ? 1.0f : 0.0f;
}

namespace {
// The window's canvas when it is the root of its tree on the screen: that one lays out the window's scale.
Canvas* LaidOutCanvas(const Ref<Canvas>& canvas) {
    Canvas* c = canvas.Get();
    return c && c->renderMode() == RenderMode::ScreenSpaceOverlay && c->isRootCanvas() ? c : nullptr;
}
}  // namespace

float CanvasBasedWindow::WindowScale() const {
    if (Canvas* canvas = LaidOutCanvas(_canvas)) return canvas->contentScale();
    return transform().localScale().x;
}

void CanvasBasedWindow::SetWindowScale(float scale) {
    if (Canvas* canvas = LaidOutCanvas(_canvas)) {
        canvas->SetContentScale(scale);
        return;
    }
    transform().SetLocalScale(Vec3(scale));
}

void CanvasBasedWindow::SetCanvasEnabled(bool value) {
    _canvasEnabled = value;
    if (Canvas* canvas = _canvas.Get()) canvas->SetEnabled(value);
    if (!value) OnHidden();
}

void CanvasBasedWindow::Enable(bool value, float delay, float duration) {
    if (value) SetCanvasEnabled(true);
    ResolveTimings(value, delay, duration);
    if (value && delay > 0) return Restart(DelayedShow(value, delay, duration));
    ShowStep(value, duration);
}

Routine CanvasBasedWindow::DelayedShow(bool value, float delay, float duration) {
    co_await Helper::GetWait(delay);
    // A hide without a fade-out switched the canvas off meanwhile: a shown window must draw again.
    SetCanvasEnabled(true);
    ShowStep(value, duration);
}

void CanvasBasedWindow::ShowStep(bool value, float duration) {
    _isShown = value;
    const float target = value ? 1.0f : 0.0f;
    CanvasGroup* group = _canvasGroup.Get();
    if (duration > 0) {
        // An earlier fade is left running: whichever ends last decides the opacity, and a fade-out that ends
        // after the window was shown again leaves the canvas on.
        if (group) {
            Ref<CanvasBasedWindow> self(this);
            DOFade(*group, target, kFadeSeconds).OnComplete([self] {
                if (CanvasBasedWindow* window = self.Get(); window && !window->_isShown)
                    window->SetCanvasEnabled(false);
            });
        } else if (!value) {
            SetCanvasEnabled(false);
        }
    } else {
        if (group) group->SetAlpha(target);
        if (!value) SetCanvasEnabled(false);
    }
    OnEnabled.Raise(enabled());
    EnableInteractable(value, duration);
}

void CanvasBasedWindow::EnableInteractable(bool enabled, float duration) {
    if (duration > 0) return Restart(DelayedInteractable(enabled, duration));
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
