/*
 * Builds the ready-made tweens for transforms, alpha, colour and plain callbacks, and forwards
 * kill and count requests to the manager. A factory packs a getter, a setter and an end value into
 * a driver and hands it to TweenManager with the TweenTarget it works on; the caller gets back a
 * Tween handle. From then on the driver does the work: Start captures the state to blend from, and
 * Apply turns a progress number into a value and writes it. Start therefore has to run before
 * Apply. Drivers keep raw pointers or the caller's callables and own none of the objects they
 * move.
 */
#include "engine/tween/Tweens.h"

#include <cmath>
#include <memory>
#include <utility>

#include "engine/tween/TweenDriver.h"
#include "engine/tween/TweenManager.h"

namespace horde {
namespace {

// Progress is not clamped, so an ease that overshoots carries on past the end value: Blend(2, 10,
// 1.25) is 2 + 8 * 1.25 = 12.
float Blend(float a, float b, float p) {
    return a + (b - a) * p;
}
Vec3 Blend(const Vec3& a, const Vec3& b, float p) {
    return a + (b - a) * p;
}
// Alpha is blended like the other channels. With overshooting progress a channel can leave the 0
// to 1 range (0 to 1 at 1.1 gives 1.1), and the setter receives it that way.
Color Blend(const Color& a, const Color& b, float p) {
    return {Blend(a.r, b.r, p), Blend(a.g, b.g, p), Blend(a.b, b.b, p), Blend(a.a, b.a, p)};
}

// A value read by `get` when the tween starts and written by `set` each step, blended towards `to`.
template <class V, class Get, class Set>
class ValueDriver final : public TweenDriver {
public:
    ValueDriver(Get get, Set set, V to) : _get(std::move(get)), _set(std::move(set)), _to(to) {}
    // Reading here and not in the constructor lets a tween that is made early, or waits behind a
    // delay, depart from the value current when it starts.
    void Start() override { _from = _get(); }
    void Apply(float progress) override { _set(Blend(_from, _to, progress)); }

private:
    Get _get;
    Set _set;
    V _from{};
    V _to;
};

// Every driver made here lives inside its tween's slot: making a tween allocates nothing once the pool is
// warm.
template <class D, class... Args>
Tween Make(float duration, const TweenTarget& target, Args&&... args) {
    // Emplace would quietly put a larger driver on the heap; the check turns that into a compile
    // error. Captures count towards the size, so keep the lambdas below small.
    static_assert(TweenManager::kDriverFitsInline<D>, "raise TweenManager::kDriverBytes for this driver");
    return TweenManager::Get().Emplace<D>(duration, target, std::forward<Args>(args)...);
}

// Callers name V explicitly and leave Get and Set to deduction, since lambda types cannot be
// written out.
template <class V, class Get, class Set>
Tween MakeValue(float duration, const TweenTarget& target, Get get, Set set, V to) {
    return Make<ValueDriver<V, Get, Set>>(duration, target, std::move(get), std::move(set), to);
}

// Rotations along the shortest arc; overshooting eases extrapolate along the same arc.
template <class Get, class Set>
class QuatDriver final : public TweenDriver {
public:
    QuatDriver(Get get, Set set, const Quat& to) : _get(std::move(get)), _set(std::move(set)), _to(to) {}
    void Start() override { _from = _get(); }
    // Slerp expects unit quaternions, which is why the factories normalise the end rotation before
    // it gets here.
    void Apply(float progress) override { _set(glm::slerp(_from, _to, progress)); }

private:
    Get _get;
    Set _set;
    Quat _from{1, 0, 0, 0};
    Quat _to;
};

// Brings an angle difference into -180 to 180. fmod keeps the sign and leaves less than a full
// turn, so one correction is enough: 350 becomes -10 and -270 becomes 90. Exactly 180 and -180
// both stay as they are, so a half turn keeps its direction.
float WrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

// Euler angles (degrees) blended axis by axis from the angles read at the start.
template <class Get, class Set>
class EulerDriver final : public TweenDriver {
public:
    EulerDriver(Get get, Set set, const Vec3& to, RotateMode mode)
        : _get(std::move(get)), _set(std::move(set)), _to(to), _mode(mode) {}
    void Start() override {
        _from = _get();
        Vec3 change = _to - _from;
        // Fast takes the short way on each axis: from 350 to 10 the raw change of -340 wraps to
        // 20. In any other mode the change stays whole, so going from 0 to 720 makes two full
        // turns.
        if (_mode == RotateMode::Fast)
            change = Vec3(WrapDegrees(change.x), WrapDegrees(change.y), WrapDegrees(change.z));
        _change = change;
    }
    // The blended angles may run past 360, as in 350 + 20 = 370, which is the same orientation as
    // 10.
    void Apply(float progress) override { _set(math::Euler(_from + _change * progress)); }

private:
    Get _get;
    Set _set;
    Vec3 _to;
    RotateMode _mode;
    Vec3 _from{0};
    Vec3 _change{0};
};

// Turns a transform to face a fixed point. Direction and end rotation are worked out once in
// Start, so moving the transform during the tween does not re-aim it.
class LookAtDriver final : public TweenDriver {
public:
    LookAtDriver(Transform& t, const Vec3& point, const Vec3& up) : _t(&t), _point(point), _up(up) {}
    void Start() override {
        _from = _t->rotation();
        const Vec3 direction = _point - _t->position();
        // The squared length is compared, so the limit is a distance of about 0.000001. A point
        // closer than that gives no usable direction, and the end rotation becomes the start
        // rotation: the tween still runs its time without turning.
        _to = glm::dot(direction, direction) > 1e-12f ? math::LookRotation(direction, _up) : _from;
    }
    void Apply(float progress) override { _t->SetRotation(glm::slerp(_from, _to, progress)); }

private:
    Transform* _t;
    Vec3 _point;
    Vec3 _up;
    Quat _from{1, 0, 0, 0};
    Quat _to{1, 0, 0, 0};
};

// Both ends are given up front, so Start has nothing to read.
class VirtualFloatDriver final : public TweenDriver {
public:
    VirtualFloatDriver(float from, float to, std::function<void(float)> onValue)
        : _from(from), _to(to), _onValue(std::move(onValue)) {}
    void Start() override {}
    void Apply(float progress) override {
        // Calling an empty std::function throws, so a tween made without a callback just runs out
        // its time.
        if (_onValue) _onValue(Blend(_from, _to, progress));
    }

private:
    float _from;
    float _to;
    std::function<void(float)> _onValue;
};

// World and local axes: each reads the whole vector at every step and replaces one component, so tweens of
// different axes of the same transform run side by side.
template <int Axis>
Tween MoveAxis(Transform& t, float to, float duration, bool local) {
    // The lambdas outlive this call, so they capture this pointer by value.
    Transform* p = &t;
    if (local) {
        return MakeValue<float>(
            duration, TweenTarget::Of(t), [p] { return p->localPosition()[Axis]; },
            [p](float v) {
                // Reading afresh keeps what other tweens wrote: at (1, 2, 3) an x tween writes (5,
                // 2, 3), and a y tween stepping next still sees 5.
                Vec3 pos = p->localPosition();
                pos[Axis] = v;
                p->SetLocalPosition(pos);
            },
            to);
    }
    return MakeValue<float>(
        duration, TweenTarget::Of(t), [p] { return p->position()[Axis]; },
        [p](float v) {
            Vec3 pos = p->position();
            pos[Axis] = v;
            p->SetPosition(pos);
        },
        to);
}

template <class Get, class Set>
Tween MakeQuat(float duration, Transform& target, Get get, Set set, const Quat& to) {
    return Make<QuatDriver<Get, Set>>(duration, TweenTarget::Of(target), std::move(get), std::move(set), to);
}

template <class Get, class Set>
Tween MakeEuler(float duration, Transform& target, Get get, Set set, const Vec3& to, RotateMode mode) {
    return Make<EulerDriver<Get, Set>>(duration, TweenTarget::Of(target), std::move(get), std::move(set), to,
                                       mode);
}

}  // namespace

// Writes all three components at each step. If an axis tween runs on the same transform, whichever
// steps last in a frame decides that axis.
Tween DOMove(Transform& target, const Vec3& worldPosition, float duration) {
    Transform* p = &target;
    return MakeValue<Vec3>(
        duration, TweenTarget::Of(target), [p] { return p->position(); },
        [p](const Vec3& v) { p->SetPosition(v); }, worldPosition);
}
Tween DOMoveX(Transform& target, float worldX, float duration) {
    return MoveAxis<0>(target, worldX, duration, false);
}
Tween DOMoveY(Transform& target, float worldY, float duration) {
    return MoveAxis<1>(target, worldY, duration, false);
}
Tween DOMoveZ(Transform& target, float worldZ, float duration) {
    return MoveAxis<2>(target, worldZ, duration, false);
}

Tween DOLocalMove(Transform& target, const Vec3& localPosition, float duration) {
    Transform* p = &target;
    return MakeValue<Vec3>(
        duration, TweenTarget::Of(target), [p] { return p->localPosition(); },
        [p](const Vec3& v) { p->SetLocalPosition(v); }, localPosition);
}
Tween DOLocalMoveX(Transform& target, float localX, float duration) {
    return MoveAxis<0>(target, localX, duration, true);
}
Tween DOLocalMoveY(Transform& target, float localY, float duration) {
    return MoveAxis<1>(target, localY, duration, true);
}
Tween DOLocalMoveZ(Transform& target, float localZ, float duration) {
    return MoveAxis<2>(target, localZ, duration, true);
}

// Each axis heads for the same number, so proportions are not kept: (1, 2, 1) towards 3 is (2,
// 2.5, 2) at progress 0.5.
Tween DOScale(Transform& target, float uniformScale, float duration) {
    return DOScale(target, Vec3(uniformScale), duration);
}
Tween DOScale(Transform& target, const Vec3& localScale, float duration) {
    Transform* p = &target;
    return MakeValue<Vec3>(
        duration, TweenTarget::Of(target), [p] { return p->localScale(); },
        [p](const Vec3& v) { p->SetLocalScale(v); }, localScale);
}

Tween DORotateQuaternion(Transform& target, const Quat& worldRotation, float duration) {
    Transform* p = &target;
    return MakeQuat(
        duration, target, [p] { return p->rotation(); }, [p](const Quat& q) { p->SetRotation(q); },
        glm::normalize(worldRotation));
}
Tween DOLocalRotateQuaternion(Transform& target, const Quat& localRotation, float duration) {
    Transform* p = &target;
    return MakeQuat(
        duration, target, [p] { return p->localRotation(); }, [p](const Quat& q) { p->SetLocalRotation(q); },
        glm::normalize(localRotation));
}

// One rotation can be described by several sets of angles, so the path depends on the set
// eulerAngles returns at the start. Use DORotateQuaternion for the shortest arc.
Tween DORotate(Transform& target, const Vec3& worldEulerDegrees, float duration, RotateMode mode) {
    Transform* p = &target;
    return MakeEuler(
        duration, target, [p] { return p->eulerAngles(); }, [p](const Quat& q) { p->SetRotation(q); },
        worldEulerDegrees, mode);
}
Tween DOLocalRotate(Transform& target, const Vec3& localEulerDegrees, float duration, RotateMode mode) {
    Transform* p = &target;
    return MakeEuler(
        duration, target, [p] { return p->localEulerAngles(); },
        [p](const Quat& q) { p->SetLocalRotation(q); }, localEulerDegrees, mode);
}

// The transform goes in twice: as the TweenTarget, for killing and lifetime, and as the object the
// driver turns.
Tween DOLookAt(Transform& target, const Vec3& worldPoint, float duration, const Vec3& worldUp) {
    return Make<LookAtDriver>(duration, TweenTarget::Of(target), target, worldPoint, worldUp);
}

// The driver keeps the interface pointer, while TweenTarget::Of resolves a polymorphic object to
// its most derived address, so fade and colour tweens of one component share a target.
Tween DOFade(ITweenAlpha& target, float alpha, float duration) {
    ITweenAlpha* p = &target;
    return MakeValue<float>(
        duration, TweenTarget::Of(target), [p] { return p->GetAlpha(); }, [p](float a) { p->SetAlpha(a); },
        alpha);
}

Tween DOColor(ITweenColor& target, const Color& color, float duration) {
    ITweenColor* p = &target;
    return MakeValue<Color>(
        duration, TweenTarget::Of(target), [p] { return p->GetColor(); },
        [p](const Color& c) { p->SetColor(c); }, color);
}

// An empty TweenTarget matches no other target and always counts as alive. Whatever the getter and
// setter capture must therefore outlive the tween, or the tween must be killed through its handle
// first.
Tween DOTo(std::function<float()> getter, std::function<void(float)> setter, float to, float duration) {
    return MakeValue<float>(duration, TweenTarget(), std::move(getter), std::move(setter), to);
}
Tween DOTo(std::function<Vec3()> getter, std::function<void(const Vec3&)> setter, const Vec3& to,
           float duration) {
    return MakeValue<Vec3>(duration, TweenTarget(), std::move(getter), std::move(setter), to);
}
Tween DOTo(std::function<Color()> getter, std::function<void(const Color&)> setter, const Color& to,
           float duration) {
    return MakeValue<Color>(duration, TweenTarget(), std::move(getter), std::move(setter), to);
}

Tween DOVirtualFloat(float from, float to, float duration, std::function<void(float)> onValue) {
    return Make<VirtualFloatDriver>(duration, TweenTarget(), from, to, std::move(onValue));
}

// A tween without a driver is a bare timer, and its completion runs the callback.
Tween Tweens::DelayedCall(float seconds, TweenCallback callback) {
    return TweenManager::Get()
        .Create(nullptr, seconds, TweenTarget())
        .SetEase(Ease::Linear)
        .OnComplete(std::move(callback));
}

// Find is used so that asking to kill does not create a manager; without one there is nothing to
// kill and the result is 0. The functions below follow the same rule.
int Tweens::KillTarget(const TweenTarget& target, bool complete) {
    TweenManager* m = TweenManager::Find();
    return m ? m->KillTarget(target, complete) : 0;
}

bool Tweens::IsTweeningTarget(const TweenTarget& target) {
    const TweenManager* m = TweenManager::Find();
    return m && m->IsTweening(target);
}

int Tweens::KillAll(bool complete) {
    TweenManager* m = TweenManager::Find();
    return m ? m->KillAll(complete) : 0;
}

size_t Tweens::ActiveCount() {
    const TweenManager* m = TweenManager::Find();
    return m ? m->ActiveCount() : 0;
}

}  // namespace horde
