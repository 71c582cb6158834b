#pragma once

#include <functional>

#include "engine/tween/Tween.h"

namespace horde {

// A tween made of tweens and callbacks laid out on one timeline. Build it in the frame it is created, before
// it first runs; from then on its layout is fixed. The sequence owns the tweens put into it: they no longer
// run on their own, Kill and Tweens::Kill(target) leave them alone, and they end with the sequence.
//
// Timeline rules:
// - A nested tween reads its start value the first time the sequence reaches it, so a tween placed after
// another
//   on the same target starts from where the first one left it.
// - A nested tween's delay moves its place on the timeline; its own finite loops play inside its slot.
// - On a Restart loop the sequence rewinds: nested tweens go back to their start values (latest first),
// without
//   callbacks, then play again. Yoyo plays the timeline backwards.
// - Each callback runs at most once per cycle, and nested tweens run their own OnStart/OnComplete each cycle.
// - If the target of any nested tween is destroyed, the whole sequence dies silently.
// - The sequence's time is linear (it has no ease of its own); SetDelay and SetLoops work as for a tween.
class Sequence : public Tween {
public:
    Sequence() = default;
    // A new empty sequence of the running engine's TweenManager.
    static Sequence Create();

    // Places `tween` at the end of the timeline.
    Sequence Append(Tween tween) const;
    // Places `tween` at the start time of the tween placed last (Append, Join or Insert).
    Sequence Join(Tween tween) const;
    // Places `tween` at `seconds` from the start; the timeline grows if it ends later.
    Sequence Insert(float seconds, Tween tween) const;
    Sequence AppendInterval(float seconds) const;
    // Moves everything placed so far later by `seconds`.
    Sequence PrependInterval(float seconds) const;
    Sequence AppendCallback(TweenCallback callback) const;
    Sequence InsertCallback(float seconds, TweenCallback callback) const;

    Sequence SetDelay(float seconds) const { return Same(Tween::SetDelay(seconds)); }
    Sequence SetLoops(int loops, LoopType type = LoopType::Restart) const {
        return Same(Tween::SetLoops(loops, type));
    }
    template <class T>
    Sequence SetTarget(const T& target) const {
        return Same(Tween::SetTarget(target));
    }
    Sequence OnStart(TweenCallback callback) const { return Same(Tween::OnStart(std::move(callback))); }
    Sequence OnUpdate(TweenCallback callback) const { return Same(Tween::OnUpdate(std::move(callback))); }
    Sequence OnComplete(TweenCallback callback) const { return Same(Tween::OnComplete(std::move(callback))); }

private:
    friend class TweenManager;
    Sequence(uint32_t slot, uint32_t serial) : Tween(slot, serial) {}
    Sequence Same(const Tween&) const { return *this; }
    // Hidden: a sequence runs on linear time.
    Tween SetEase(Ease) const = delete;
    Tween SetEase(const AnimationCurve&) const = delete;
};

}  // namespace horde
