#pragma once

#include <cstdint>
#include <functional>

#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Easing.h"
#include "engine/tween/TweenCallback.h"
#include "engine/tween/TweenTarget.h"

namespace horde {

// How a looping tween starts each new cycle: Restart jumps back to the start value, Yoyo plays the previous
// cycle backwards (along the same eased curve).
enum class LoopType { Restart, Yoyo };

// A handle to a tween run by the TweenManager. Copy it freely: it is a slot number with a serial, so a handle
// whose tween has ended (completed or killed) reads as inactive and every call on it does nothing. The
// setters return the handle for chaining: `DOScale(t, 1.2f, 0.25f).SetEase(Ease::OutBack).OnComplete(...)`.
//
// Timeline: a tween waits its delay, then starts (reads its start value, runs OnStart), then advances by each
// frame's dt during the TweenManager's step, after routines and before LateUpdate. A tween made during a
// frame advances in that frame's tween step already (one made inside a tween callback, from the next frame).
// It keeps running while its target's object is inactive; it dies silently, without callbacks, once its
// target Object is destroyed. When it completes it runs OnComplete and ends.
class Tween {
public:
    Tween() = default;

    // Settings. SetDelay and SetLoops count only before the tween started and not once it is inside a
    // sequence.
    Tween SetEase(Ease ease) const;
    // The curve maps progress 0..1 onto its own time 0..endTime() and returns the eased progress.
    Tween SetEase(const AnimationCurve& curve) const;
    Tween SetDelay(float seconds) const;
    // `loops` cycles in all; -1 (any negative) loops forever, 0 counts as 1. Inside a sequence an endless
    // tween plays once.
    Tween SetLoops(int loops, LoopType type = LoopType::Restart) const;
    // The tween also dies silently once this Object is destroyed, and Tweens::Kill(target) finds it.
    // Factories already target what they move; use it to tie a DelayedCall or DOTo to the component whose
    // state they touch.
    template <class T>
    Tween SetTarget(const T& target) const {
        return SetTargetOf(TweenTarget::Of(target));
    }

    // Callbacks, replacing any set before. OnStart runs when the delay is over; OnUpdate after each step that
    // moved the value; OnComplete once, when the last cycle ends (or on Kill(true)). Small captures are kept
    // without allocating (TweenCallback).
    Tween OnStart(TweenCallback callback) const;
    Tween OnUpdate(TweenCallback callback) const;
    Tween OnComplete(TweenCallback callback) const;

    // Ends the tween. With complete = true it first jumps to its end (an endless loop to the end of a forward
    // cycle) and runs OnComplete; without, the value stays where it is and OnComplete never runs. A tween
    // inside a sequence belongs to it: kill the sequence instead.
    void Kill(bool complete = false) const;
    void Pause() const;
    void Play() const;

    // Not ended yet (waiting its delay, running, paused, or nested in a live sequence).
    bool IsActive() const;
    // Active and not paused.
    bool IsPlaying() const;
    // Seconds of one cycle, or of all cycles (infinity when looping forever); 0 for an ended tween.
    float Duration(bool includeLoops = true) const;
    // Seconds played since the start (the delay not counted), over all cycles or within the current one.
    float Elapsed(bool includeLoops = true) const;

    explicit operator bool() const { return IsActive(); }
    bool operator==(const Tween&) const = default;

protected:
    friend class TweenManager;
    friend class Sequence;
    Tween(uint32_t slot, uint32_t serial) : _slot(slot), _serial(serial) {}
    Tween SetTargetOf(const TweenTarget& target) const;

    uint32_t _slot = 0;
    uint32_t _serial = 0;  // 0: empty handle
};

}  // namespace horde
