/*
 * Animates one colour or float property of a material. Each driver reads the property's current
 * value in Start, and in Apply writes the straight-line blend between that value and the target,
 * so Start has to come first. Both reach the material through MaterialHold without checking it;
 * IsAlive is what tells whether they may still run. DOColor and DOFloat place a driver in the
 * TweenManager with the material as its target.
 */
#include "engine/fx/MaterialTweens.h"

#include <memory>

#include "engine/tween/TweenDriver.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenTarget.h"

namespace horde {
namespace {

// Reaches the material through a weak reference when it is shared-owned, so a tween never writes into a
// material that was freed.
class MaterialHold {
public:
    // Without a shared owner the weak reference is empty from the start. _watched records that, so
    // IsAlive can tell a material that never had an owner from one whose last owner is gone.
    explicit MaterialHold(Material& material) : _raw(&material), _weak(material.weak_from_this()) {
        _watched = !_weak.expired();
    }
    bool IsAlive() const { return !_watched || !_weak.expired(); }
    Material& get() const { return *_raw; }

private:
    Material* _raw;
    std::weak_ptr<Material> _weak;
    bool _watched = false;
};

class ColorDriver final : public TweenDriver {
public:
    ColorDriver(Material& m, const Color& to, std::string property)
        : _m(m), _to(to), _property(std::move(property)) {}
    void Start() override { _from = _m.get().GetColor(_property); }
    // p is not clamped: from 0.2 to 1, p = 0.5 writes 0.6 and p = 1.1 writes 1.08.
    void Apply(float p) override {
        _m.get().SetColor(_property, Color{_from.r + (_to.r - _from.r) * p, _from.g + (_to.g - _from.g) * p,
                                           _from.b + (_to.b - _from.b) * p, _from.a + (_to.a - _from.a) * p});
    }
    bool IsAlive() const override { return _m.IsAlive(); }

private:
    MaterialHold _m;
    Color _from;
    Color _to;
    std::string _property;
};

class FloatDriver final : public TweenDriver {
public:
    FloatDriver(Material& m, float to, std::string property)
        : _m(m), _to(to), _property(std::move(property)) {}
    void Start() override { _from = _m.get().GetFloat(_property); }
    void Apply(float p) override { _m.get().SetFloat(_property, _from + (_to - _from) * p); }
    bool IsAlive() const override { return _m.IsAlive(); }

private:
    MaterialHold _m;
    float _from = 0;
    float _to;
    std::string _property;
};

}  // namespace

// The drivers live in the tween's slot, so a flash made on every hit allocates nothing.
static_assert(TweenManager::kDriverFitsInline<ColorDriver> && TweenManager::kDriverFitsInline<FloatDriver>);

Tween DOColor(Material& material, const Color& color, const std::string& property, float duration) {
    return TweenManager::Get().Emplace<ColorDriver>(duration, TweenTarget::Of(material), material, color,
                                                    property);
}

Tween DOFloat(Material& material, float value, const std::string& property, float duration) {
    return TweenManager::Get().Emplace<FloatDriver>(duration, TweenTarget::Of(material), material, value,
                                                    property);
}

}  // namespace horde
