/*
 * Tweens a Transform's scale when a PlayerTriggerZone reports an entry or an exit. OnEnable
 * subscribes, records the scale to return to and then shrinks the object to 0. DoRescale holds
 * back only the zone-driven calls; ScaleZero and ScaleOriginal work whatever its value.
 */
#include "game/opposition/Rescaler.h"

#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "game/opposition/PlayerTriggerZone.h"

namespace horde {

namespace {
constexpr float kPopFactor = 1.16f;
constexpr float kSeconds = 0.25f;
}  // namespace

void Rescaler::Describe(Fields<Rescaler>& f) {
    f.Field("_trigger", &Rescaler::_trigger).Field("_objToRescale", &Rescaler::_objToRescale);
}

void Rescaler::OnEnable() {
    if (_trigger) {
        _trigger->OnEnter.Subscribe(this, &Rescaler::ScaleUp);
        _trigger->OnExit.Subscribe(this, &Rescaler::ScaleDown);
    }
    if (_objToRescale) {
        // Read before the next line zeroes the scale; in the other order the later tweens would
        // all aim at 0.
        _startScale = _objToRescale->localScale().x;
        _objToRescale->SetLocalScale(Vec3(0));
    }
    DoRescale = false;
}

// Without this, enabling again would subscribe a second time and every pop would run twice.
void Rescaler::OnDisable() {
    if (_trigger) {
        _trigger->OnEnter.Unsubscribe(this, &Rescaler::ScaleUp);
        _trigger->OnExit.Unsubscribe(this, &Rescaler::ScaleDown);
    }
}

void Rescaler::ScaleUp() {
    // A start scale of 2 grows to 2.32.
    if (DoRescale) ScaleTo(kPopFactor * _startScale);
}

void Rescaler::ScaleDown() {
    if (DoRescale) ScaleTo(_startScale);
}

void Rescaler::ScaleZero() {
    ScaleTo(0.0f);
}

void Rescaler::ScaleOriginal() {
    ScaleTo(_startScale);
}

void Rescaler::ScaleTo(float scale) {
    if (_objToRescale) DOScale(*_objToRescale, scale, kSeconds);
}

}  // namespace horde
