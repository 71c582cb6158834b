#pragma once

#include "engine/content/Fields.h"
#include "game/views/Helper.h"

namespace horde {

// The designer timings of a window or panel, seconds: the delay before a show and the fade durations (which
// the windows also use as the delay of their input switch). A base of the components that carry them, so
// that their content fields keep the names every window uses.
class ShowTimings {
protected:
    float _showDelay = 0;
    float _fadeInDuration = 0;
    float _fadeOutDuration = 0;

    template <class C>
    static void DescribeShowTimings(Fields<C>& f) {
        f.Field("_showDelay", &ShowTimings::_showDelay)
            .Min("_showDelay", 0)
            .Field("_fadeInDuration", &ShowTimings::_fadeInDuration)
            .Min("_fadeInDuration", 0)
            .Field("_fadeOutDuration", &ShowTimings::_fadeOutDuration)
            .Min("_fadeOutDuration", 0);
    }
    void SetShowTimings(float showDelay, float fadeInDuration, float fadeOutDuration) {
        _showDelay = showDelay;
        _fadeInDuration = fadeInDuration;
        _fadeOutDuration = fadeOutDuration;
    }
    // Negative arguments mean the configured values: the show delay, and the fade of the direction asked for.
    void ResolveTimings(bool value, float& delay, float& duration) const {
        if (delay < 0) delay = _showDelay;
        if (duration < 0) duration = value ? _fadeInDuration : _fadeOutDuration;
    }
    // The waits are shared per duration: taking them at wake-up makes the first show allocate nothing.
    void WarmWaits() const {
        Helper::GetWait(_showDelay);
        Helper::GetWait(_fadeInDuration);
        Helper::GetWait(_fadeOutDuration);
    }
};

}  // namespace horde
