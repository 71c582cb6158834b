#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/CanvasGroup.h"

namespace horde {

// A panel that has only a canvas group (no canvas of its own): shown and hidden like a window, but it fades
// over the resolved duration, raises OnEnableInteractable when its input switches, and leaves the drawing to
// the canvas above it. Seconds throughout; a negative argument means the configured value.
class CanvasGroupBased : public Component {
    HORDE_COMPONENT(CanvasGroupBased)
public:
    // Raised at the end of every show or hide step, with the component's own enabled flag.
    Event<bool> OnEnableAll;
    // Raised when the input has been switched, with the new state.
    Event<bool> OnEnableInteractable;

    static void Describe(Fields<CanvasGroupBased>& f) {
        f.Field("_canvasGroup", &CanvasGroupBased::_canvasGroup)
            .Field("_showDelay", &CanvasGroupBased::_showDelay)
            .Min("_showDelay", 0)
            .Field("_fadeInDuration", &CanvasGroupBased::_fadeInDuration)
            .Min("_fadeInDuration", 0)
            .Field("_fadeOutDuration", &CanvasGroupBased::_fadeOutDuration)
            .Min("_fadeOutDuration", 0);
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
        _showDelay = showDelay;
        _fadeInDuration = fadeInDuration;
        _fadeOutDuration = fadeOutDuration;
    }

protected:
    Ref<CanvasGroup> _canvasGroup;
    float _showDelay = 0;
    float _fadeInDuration = 0;
    float _fadeOutDuration = 0;

private:
    void ShowStep(bool value, float duration);
    Routine DelayedShow(bool value, float delay, float duration);
    Routine DelayedInteractable(bool enabled, float duration);

    RoutineHandle _coroutine;
    bool _isShown = false;
};

}  // namespace horde
