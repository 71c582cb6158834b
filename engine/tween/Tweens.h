#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/tween/ITweenAlpha.h"
#include "engine/tween/ITweenColor.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenTarget.h"

namespace horde {

// How an euler-angle rotation tween turns. Fast takes the shorter way round on each axis; FastBeyond360 turns
// by the exact difference of the angles, so 0 -> 720 spins twice.
enum class RotateMode { Fast, FastBeyond360 };

// Tween factories. Each returns a running tween with the default ease (OutQuad) whose target is what it moves
// (the transform, the faded element), so Tweens::Kill(target) finds it and it dies silently with its target.
// Durations are seconds; start values are read when the tween starts, after its delay. Positions are world
// units.

// World position, all axes or one (the other axes follow whatever else moves them meanwhile).
Tween DOMove(Transform& target, const Vec3& worldPosition, float duration);
Tween DOMoveX(Transform& target, float worldX, float duration);
Tween DOMoveY(Transform& target, float worldY, float duration);
Tween DOMoveZ(Transform& target, float worldZ, float duration);
// Position relative to the parent.
Tween DOLocalMove(Transform& target, const Vec3& localPosition, float duration);
Tween DOLocalMoveX(Transform& target, float localX, float duration);
Tween DOLocalMoveY(Transform& target, float localY, float duration);
Tween DOLocalMoveZ(Transform& target, float localZ, float duration);
// Local scale.
Tween DOScale(Transform& target, float uniformScale, float duration);
Tween DOScale(Transform& target, const Vec3& localScale, float duration);
// Rotations: quaternions turn along the shortest arc; euler angles are degrees.
Tween DORotateQuaternion(Transform& target, const Quat& worldRotation, float duration);
Tween DOLocalRotateQuaternion(Transform& target, const Quat& localRotation, float duration);
Tween DORotate(Transform& target, const Vec3& worldEulerDegrees, float duration,
               RotateMode mode = RotateMode::Fast);
Tween DOLocalRotate(Transform& target, const Vec3& localEulerDegrees, float duration,
                    RotateMode mode = RotateMode::Fast);
// Turns the transform so that its forward points at `worldPoint`, seen from where it stands when the tween
// starts. A point at the transform's own position keeps the rotation.
Tween DOLookAt(Transform& target, const Vec3& worldPoint, float duration,
               const Vec3& worldUp = Vec3(0, 1, 0));

// Opacity and colour of anything that implements the interfaces (the ui components do).
Tween DOFade(ITweenAlpha& target, float alpha, float duration);
Tween DOColor(ITweenColor& target, const Color& color, float duration);

// Any value through a getter and a setter; no target unless SetTarget is called (do it when the setter
// touches a component, so the tween dies with it).
Tween DOTo(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
Tween DOTo(std::function<Vec3()> getter, std::function<void(const Vec3&)> setter, const Vec3& to,
           float duration);
Tween DOTo(std::function<Color()> getter, std::function<void(const Color&)> setter, const Color& to,
           float duration);
// Calls `onValue` every step with the value going from `from` to `to`.
Tween DOVirtualFloat(float from, float to, float duration, std::function<void(float)> onValue);

// Whole-manager helpers.
class Tweens {
public:
    // Runs `callback` once after `seconds` of game time (a tween with no value: Kill stops it, Kill(true)
    // runs it now). Tie it to a component with SetTarget when the callback touches one.
    static Tween DelayedCall(float seconds, TweenCallback callback);

    // Kills every top-level tween whose target is `target` (tweens inside sequences belong to their sequence
    // and are left alone). Transform tweens target the Transform, not its GameObject. Returns how many were
    // killed.
    template <class T>
    static int Kill(const T& target, bool complete = false) {
        return KillTarget(TweenTarget::Of(target), complete);
    }
    // True while a tween (nested ones too) that is not paused targets `target`.
    template <class T>
    static bool IsTweening(const T& target) {
        return IsTweeningTarget(TweenTarget::Of(target));
    }
    static int KillAll(bool complete = false);
    // Live top-level tweens and sequences of the running engine.
    static size_t ActiveCount();

private:
    static int KillTarget(const TweenTarget& target, bool complete);
    static bool IsTweeningTarget(const TweenTarget& target);
};

}  // namespace horde
