/*
 * Reads and changes a tween through its handle. Each call finds the TweenManager and resolves the
 * handle to a slot again, because slots are reused; with no manager or a stale handle, setters do
 * nothing and queries answer false or 0. Delay and loops lock once the slot is touched or has a
 * parent, while ease, target and callbacks can still change.
 */
#include "engine/tween/Tween.h"

#include <cassert>
#include <cmath>

#include "engine/tween/TweenManager.h"

namespace horde {

Tween Tween::SetEase(Ease ease) const {
    TweenManager* m = TweenManager::Find();
    if (auto* s = m ? m->Resolve(*this) : nullptr) {
        assert(!s->isSequence && "a sequence runs on linear time; ease the tweens inside it");
        if (!s->isSequence) {
            s->ease = ease;
            // The stored curve is left in place; this flag alone decides which of the two
            // EasedProgress reads.
            s->useCurve = false;
        }
    }
    return *this;
}

Tween Tween::SetEase(const AnimationCurve& curve) const {
    TweenManager* m = TweenManager::Find();
    if (auto* s = m ? m->Resolve(*this) : nullptr) {
        assert(!s->isSequence && "a sequence runs on linear time; ease the tweens inside it");
        if (!s->isSequence) {
            s->curve = curve;
            s->useCurve = true;
        }
    }
    return *this;
}

Tween Tween::SetDelay(float seconds) const {
    TweenManager* m = TweenManager::Find();
    if (auto* s = m ? m->Resolve(*this) : nullptr) {
        // Place adds the delay to the item's start and then clears it, so a delay set after
        // nesting would no longer move the tween on the timeline.
        const bool settable = !s->touched && s->parent == TweenManager::kNone;
        assert(settable &&
               "set the delay in the frame the tween is made, before it runs or is put into a sequence");
        assert(!std::isnan(seconds) && "a delay must be a number of seconds");
        if (settable) s->delay = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
    }
    return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) const {
    TweenManager* m = TweenManager::Find();
    if (auto* s = m ? m->Resolve(*this) : nullptr) {
        // Place works out the item's end from the loop count, so changing it later would leave the
        // slot on the timeline with the wrong length.
        const bool settable = !s->touched && s->parent == TweenManager::kNone;
        assert(settable &&
               "set loops in the frame the tween is made, before it runs or is put into a sequence");
        if (settable) {
            // For example -3 is stored as -1 (endless), 0 as 1, and 3 stays 3.
            s->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
            s->loopType = type;
        }
    }
    return *this;
}

Tween Tween::SetTargetOf(const TweenTarget& target) const {
    TweenManager* m = TweenManager::Find();
    if (auto* s = m ? m->Resolve(*this) : nullptr) s->target = target;
    return *this;
}

Tween Tween::OnStart(TweenCallback callback) const {
    TweenManager* m = TweenManager::Find();
    if (auto* s = m ? m->Resolve(*this) : nullptr) s->onStart = std::move(callback);
    return *this;
}

Tween Tween::OnUpdate(TweenCallback callback) const {
    TweenManager* m = TweenManager::Find();
    if (auto* s = m ? m->Resolve(*this) : nullptr) s->onUpdate = std::move(callback);
    return *this;
}

Tween Tween::OnComplete(TweenCallback callback) const {
    TweenManager* m = TweenManager::Find();
    if (auto* s = m ? m->Resolve(*this) : nullptr) s->onComplete = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) const {
    TweenManager* m = TweenManager::Find();
    // Kill takes a bare slot index, so the serial must be checked first, or an old handle could
    // end whatever tween now uses that slot.
    if (m && m->Resolve(*this)) m->Kill(_slot, complete);
}

void Tween::Pause() const {
    TweenManager* m = TweenManager::Find();
    if (auto* s = m ? m->Resolve(*this) : nullptr) {
        assert(s->parent == TweenManager::kNone &&
               "a tween inside a sequence follows it: pause the sequence");
        if (s->parent == TweenManager::kNone) s->paused = true;
    }
}

void Tween::Play() const {
    TweenManager* m = TweenManager::Find();
    if (auto* s = m ? m->Resolve(*this) : nullptr) s->paused = false;
}

bool Tween::IsActive() const {
    const TweenManager* m = TweenManager::Find();
    return m && m->Resolve(*this);
}

bool Tween::IsPlaying() const {
    TweenManager* m = TweenManager::Find();
    // The paused flag of a nested tween has no effect, as OnTween tests it on the outermost
    // sequence only; so climb to the root and read it there.
    const TweenManager::Slot* s = m ? m->Resolve(*this) : nullptr;
    if (!s) return false;
    while (s->parent != TweenManager::kNone) s = &m->SlotAt(s->parent);
    return !s->paused;
}

float Tween::Duration(bool includeLoops) const {
    const TweenManager* m = TweenManager::Find();
    const TweenManager::Slot* s = m ? m->Resolve(*this) : nullptr;
    if (!s) return 0.0f;
    return static_cast<float>(includeLoops ? TweenManager::FullDuration(*s) : s->duration);
}

float Tween::Elapsed(bool includeLoops) const {
    const TweenManager* m = TweenManager::Find();
    const TweenManager::Slot* s = m ? m->Resolve(*this) : nullptr;
    if (!s || !s->started) return 0.0f;
    // A zero duration must leave here, before it reaches fmod as the divisor.
    if (includeLoops || s->duration <= 0) return static_cast<float>(s->position);
    // At the very end fmod would give 0, so a finished tween reports a whole cycle instead.
    if (s->position >= TweenManager::FullDuration(*s)) return static_cast<float>(s->duration);
    // With cycles of 0.5 s, position 0.7 gives 0.2. Yoyo cycles count upwards too.
    return static_cast<float>(std::fmod(s->position, s->duration));
}

}  // namespace horde
