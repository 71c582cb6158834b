#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/CanvasGroup.h"
#include "game/ui/ShowTimings.h"

namespace horde {

// A panel that has only a canvas group (no canvas of its own): shown and hidden like a window, but it fades
// over the resolved duration, raises OnEnableInteractable when its input switches, and leaves the drawing to
// the canvas above it. Seconds throughout; a negative argument means the configured value.
class CanvasGroupBased : public Component, public ShowTimings {
    HORDE_COMPONENT(CanvasGroupBased)
public:
    // Raised at the end of every show or hide step, with the component's own enabled flag.
    Event<bool> OnEnableAll;
    // Raised when the input has been switched, with the new state.
    Event<bool> OnEnableInteractable;

    static void Describe(Fields<CanvasGroupBased>& f) {
        f.Field("_canvasGroup", &CanvasGroupBased::_canvasGroup);
        DescribeShowTimings(f);
    }

    void Awake() override;

    virtual void Enable(bool value, float delay, float duration);
    // For subclasses: runs after the input was switched at once.
    virtual void OnEnableEnd(bool /*value*/) {}

    void DoEnable(bool value) { OnEnableAll.Raise(value); }
    void Enable0(bool value) { Enable(value, -1, -1); }
    void EnableInteractable(bool enabled, float duration);

    bool IsShown() const { return _isShown; }

    void SetGroup(CanvasGroup* group, float showDelay, float fadeInDuration, float fadeOutDuration) {
        _canvasGroup = group;
        SetShowTimings(showDelay, fadeInDuration, fadeOutDuration);
    }

protected:
    Ref<CanvasGroup> _canvasGroup;

private:
    void ShowStep(bool value, float duration);
    Routine DelayedShow(bool value, float delay, float duration);
    Routine DelayedInteractable(bool enabled, float duration);
    // The panel's one pending delayed step is replaced by `step`.
    void Restart(Routine step);

    RoutineHandle _coroutine;
    bool _isShown = false;
};

}  // namespace horde
