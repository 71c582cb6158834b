#include "engine/tween/Tweens.h"

#include <cmath>
#include <memory>
#include <utility>

#include "engine/tween/TweenDriver.h"
#include "engine/tween/TweenManager.h"

namespace horde {
namespace {

float Blend(float a, float b, float p) {
    return a + (b - a) * p;
}
Vec3 Blend(const Vec3& a, const Vec3& b, float p) {
    return a + (b - a) * p;
}
Color Blend(const Color& a, const Color& b, float p) {
    return {Blend(a.r, b.r, p), Blend(a.g, b.g, p), Blend(a.b, b.b, p), Blend(a.a, b.a, p)};
}

// A value read by `get` when the tween starts and written by `set` each step, blended towards `to`.
template <class V, class Get, class Set>
class ValueDriver final : public TweenDriver {
public:
    ValueDriver(Get get, Set set, V to) : _get(std::move(get)), _set(std::move(set)), _to(to) {}
    void Start() override { _from = _get(); }
    void Apply(float progress) override { _set(Blend(_from, _to, progress)); }

private:
    Get _get;
    Set _set;
    V _from{};
    V _to;
};

template <class V, class Get, class Set>
std::unique_ptr<TweenDriver> MakeValue(Get get, Set set, V to) {
    return std::make_unique<ValueDriver<V, Get, Set>>(std::move(get), std::move(set), to);
}

// Rotations along the shortest arc; overshooting eases extrapolate along the same arc.
template <class Get, class Set>
class QuatDriver final : public TweenDriver {
public:
    QuatDriver(Get get, Set set, const Quat& to) : _get(std::move(get)), _set(std::move(set)), _to(to) {}
    void Start() override { _from = _get(); }
    void Apply(float progress) override { _set(glm::slerp(_from, _to, progress)); }

private:
    Get _get;
    Set _set;
    Quat _from{1, 0, 0, 0};
    Quat _to;
};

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
        if (_mode == RotateMode::Fast)
            change = Vec3(WrapDegrees(change.x), WrapDegrees(change.y), WrapDegrees(change.z));
        _change = change;
    }
    void Apply(float progress) override { _set(math::Euler(_from + _change * progress)); }

private:
    Get _get;
    Set _set;
    Vec3 _to;
    RotateMode _mode;
    Vec3 _from{0};
    Vec3 _change{0};
};

class LookAtDriver final : public TweenDriver {
public:
    LookAtDriver(Transform& t, const Vec3& point, const Vec3& up) : _t(&t), _point(point), _up(up) {}
    void Start() override {
        _from = _t->rotation();
        const Vec3 direction = _point - _t->position();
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

class VirtualFloatDriver final : public TweenDriver {
public:
    VirtualFloatDriver(float from, float to, std::function<void(float)> onValue)
        : _from(from), _to(to), _onValue(std::move(onValue)) {}
    void Start() override {}
    void Apply(float progress) override {
        if (_onValue) _onValue(Blend(_from, _to, progress));
    }

private:
    float _from;
    float _to;
    std::function<void(float)> _onValue;
};

Tween Make(std::unique_ptr<TweenDriver> driver, float duration, const TweenTarget& target) {
    return TweenManager::Get().Create(std::move(driver), duration, target);
}

// World and local axes: each reads the whole vector at every step and replaces one component, so tweens of
// different axes of the same transform run side by side.
template <int Axis>
Tween MoveAxis(Transform& t, float to, float duration, bool local) {
    Transform* p = &t;
    if (local) {
        return Make(MakeValue<float>([p] { return p->localPosition()[Axis]; },
                                     [p](float v) {
                                         Vec3 pos = p->localPosition();
                                         pos[Axis] = v;
                                         p->SetLocalPosition(pos);
                                     },
                                     to),
                    duration, TweenTarget::Of(t));
    }
    return Make(MakeValue<float>([p] { return p->position()[Axis]; },
                                 [p](float v) {
                                     Vec3 pos = p->position();
                                     pos[Axis] = v;
                                     p->SetPosition(pos);
                                 },
                                 to),
                duration, TweenTarget::Of(t));
}

}  // namespace

Tween DOMove(Transform& target, const Vec3& worldPosition, float duration) {
    Transform* p = &target;
    return Make(MakeValue<Vec3>([p] { return p->position(); }, [p](const Vec3& v) { p->SetPosition(v); },
                                worldPosition),
                duration, TweenTarget::Of(target));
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
    return Make(MakeValue<Vec3>([p] { return p->localPosition(); },
                                [p](const Vec3& v) { p->SetLocalPosition(v); }, localPosition),
                duration, TweenTarget::Of(target));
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

Tween DOScale(Transform& target, float uniformScale, float duration) {
    return DOScale(target, Vec3(uniformScale), duration);
}
Tween DOScale(Transform& target, const Vec3& localScale, float duration) {
    Transform* p = &target;
    return Make(MakeValue<Vec3>([p] { return p->localScale(); }, [p](const Vec3& v) { p->SetLocalScale(v); },
                                localScale),
                duration, TweenTarget::Of(target));
}

Tween DORotateQuaternion(Transform& target, const Quat& worldRotation, float duration) {
    Transform* p = &target;
    auto get = [p] { return p->rotation(); };
    auto set = [p](const Quat& q) { p->SetRotation(q); };
    return Make(
        std::make_unique<QuatDriver<decltype(get), decltype(set)>>(get, set, glm::normalize(worldRotation)),
        duration, TweenTarget::Of(target));
}
Tween DOLocalRotateQuaternion(Transform& target, const Quat& localRotation, float duration) {
    Transform* p = &target;
    auto get = [p] { return p->localRotation(); };
    auto set = [p](const Quat& q) { p->SetLocalRotation(q); };
    return Make(
        std::make_unique<QuatDriver<decltype(get), decltype(set)>>(get, set, glm::normalize(localRotation)),
        duration, TweenTarget::Of(target));
}

Tween DORotate(Transform& target, const Vec3& worldEulerDegrees, float duration, RotateMode mode) {
    Transform* p = &target;
    auto get = [p] { return p->eulerAngles(); };
    auto set = [p](const Quat& q) { p->SetRotation(q); };
    return Make(
        std::make_unique<EulerDriver<decltype(get), decltype(set)>>(get, set, worldEulerDegrees, mode),
        duration, TweenTarget::Of(target));
}
Tween DOLocalRotate(Transform& target, const Vec3& localEulerDegrees, float duration, RotateMode mode) {
    Transform* p = &target;
    auto get = [p] { return p->localEulerAngles(); };
    auto set = [p](const Quat& q) { p->SetLocalRotation(q); };
    return Make(
        std::make_unique<EulerDriver<decltype(get), decltype(set)>>(get, set, localEulerDegrees, mode),
        duration, TweenTarget::Of(target));
}

Tween DOLookAt(Transform& target, const Vec3& worldPoint, float duration, const Vec3& worldUp) {
    return Make(std::make_unique<LookAtDriver>(target, worldPoint, worldUp), duration,
                TweenTarget::Of(target));
}

Tween DOFade(ITweenAlpha& target, float alpha, float duration) {
    ITweenAlpha* p = &target;
    return Make(MakeValue<float>([p] { return p->GetAlpha(); }, [p](float a) { p->SetAlpha(a); }, alpha),
                duration, TweenTarget::Of(target));
}

Tween DOColor(ITweenColor& target, const Color& color, float duration) {
    ITweenColor* p = &target;
    return Make(
        MakeValue<Color>([p] { return p->GetColor(); }, [p](const Color& c) { p->SetColor(c); }, color),
        duration, TweenTarget::Of(target));
}

Tween DOTo(std::function<float()> getter, std::function<void(float)> setter, float to, float duration) {
    return Make(MakeValue<float>(std::move(getter), std::move(setter), to), duration, TweenTarget());
}
Tween DOTo(std::function<Vec3()> getter, std::function<void(const Vec3&)> setter, const Vec3& to,
           float duration) {
    return Make(MakeValue<Vec3>(std::move(getter), std::move(setter), to), duration, TweenTarget());
}
Tween DOTo(std::function<Color()> getter, std::function<void(const Color&)> setter, const Color& to,
           float duration) {
    return Make(MakeValue<Color>(std::move(getter), std::move(setter), to), duration, TweenTarget());
}

Tween DOVirtualFloat(float from, float to, float duration, std::function<void(float)> onValue) {
    return Make(std::make_unique<VirtualFloatDriver>(from, to, std::move(onValue)), duration, TweenTarget());
}

Tween Tweens::DelayedCall(float seconds, std::function<void()> callback) {
    return Make(nullptr, seconds, TweenTarget()).SetEase(Ease::Linear).OnComplete(std::move(callback));
}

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
