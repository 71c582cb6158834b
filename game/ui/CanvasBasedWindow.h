#pragma once

#include <cstddef>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"
#include "game/ui/ShowTimings.h"

namespace horde {

class Canvas;
class CanvasGroup;

// Base of the full-screen windows: shows and hides its canvas with a 0.25 s opacity fade and switches the
// canvas group's input on and off after a delay. Delays and durations are seconds; a negative argument means
// the window's configured value. The show delay and the interactivity delay share one pending step: a newer
// delayed step cancels the older one.
class CanvasBasedWindow : public Component, public ShowTimings {
    HORDE_COMPONENT(CanvasBasedWindow)
public:
    // Raised at the end of every show or hide step, with the component's own enabled flag.
    Event<bool> OnEnabled;

    static void Describe(Fields<CanvasBasedWindow>& f) { DescribeShowTimings(f); }

    void Awake() override;

    virtual void Enable(bool value, float delay, float duration);
    void EnableInteractable(bool enabled, float duration);

    // Whether the last show or hide step showed the window.
    bool IsShown() const { return _isShown; }
    // Whether the window takes input now (the canvas group's interactivity, tracked without one too).
    bool IsInteractable() const { return _interactable; }
    // The canvas group's opacity now (1 without a group while shown), for snapshots and tests.
    float Alpha() const;
    // Whether the canvas draws (tracked without one too).
    bool IsCanvasEnabled() const { return _canvasEnabled; }

    // The window's own uniform scale (1: full size). A window on a root canvas scales through the canvas,
    // whose layout would otherwise put the Transform's scale back on the next frame.
    float WindowScale() const;
    void SetWindowScale(float scale);

    void SetTimings(float showDelay, float fadeInDuration, float fadeOutDuration) {
        SetShowTimings(showDelay, fadeInDuration, fadeOutDuration);
    }

protected:
    // Called when a hide has run its course and the canvas stops drawing (at once or at the end of the fade).
    virtual void OnHidden() {}

private:
    void ShowStep(bool value, float duration);
    Routine DelayedShow(bool value, float delay, float duration);
    Routine DelayedInteractable(bool enabled, float duration);

    void SetCanvasEnabled(bool value);
    // The window's one pending delayed step is replaced by `step`.
    void Restart(Routine step);

    Ref<Canvas> _canvas;
    Ref<CanvasGroup> _canvasGroup;
    RoutineHandle _coroutine;
    bool _isShown = false;
    bool _interactable = false;
    bool _canvasEnabled = true;
};

}  // namespace horde
