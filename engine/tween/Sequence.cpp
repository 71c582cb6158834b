/*
 * Passes each timeline-building call to the TweenManager, which owns the slots and does the
 * layout, and returns the same handle so that calls chain. Create goes through TweenManager::Get,
 * while the building calls use Find and do nothing without a manager. Times given in seconds are
 * cleaned by Seconds before they reach the layout.
 */
#include "engine/tween/Sequence.h"

#include <cmath>

#include "engine/tween/TweenManager.h"

namespace horde {
namespace {

// Negative, NaN and infinite times all become 0, so Insert(-1, t) places at the start and a bad
// interval adds nothing to the timeline.
double Seconds(float seconds) {
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
}

}  // namespace

Sequence Sequence::Create() {
    return TweenManager::Get().CreateSequence();
}

Sequence Sequence::Append(Tween tween) const {
    if (TweenManager* m = TweenManager::Find()) m->Place(*this, tween, TweenManager::Placement::Append, 0);
    return *this;
}

Sequence Sequence::Join(Tween tween) const {
    if (TweenManager* m = TweenManager::Find()) m->Place(*this, tween, TweenManager::Placement::Join, 0);
    return *this;
}

Sequence Sequence::Insert(float seconds, Tween tween) const {
    if (TweenManager* m = TweenManager::Find())
        m->Place(*this, tween, TweenManager::Placement::Insert, Seconds(seconds));
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
    if (TweenManager* m = TweenManager::Find()) m->AddInterval(*this, Seconds(seconds), false);
    return *this;
}

Sequence Sequence::PrependInterval(float seconds) const {
    if (TweenManager* m = TweenManager::Find()) m->AddInterval(*this, Seconds(seconds), true);
    return *this;
}

Sequence Sequence::AppendCallback(TweenCallback callback) const {
    if (TweenManager* m = TweenManager::Find()) m->AddCallback(*this, std::move(callback), 0, true);
    return *this;
}

Sequence Sequence::InsertCallback(float seconds, TweenCallback callback) const {
    if (TweenManager* m = TweenManager::Find())
        m->AddCallback(*this, std::move(callback), Seconds(seconds), false);
    return *this;
}

}  // namespace horde
