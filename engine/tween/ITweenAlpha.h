#pragma once

namespace horde {

// Something whose opacity a tween can drive: DOFade(target, to, duration).
//
// For implementers (canvas groups, images, texts, ...):
// - GetAlpha returns the current opacity, 0 transparent to 1 opaque. The fade reads it once, when the tween
// starts
//   (after its delay), as its start value.
// - SetAlpha is then called once per frame with the tweened value. Overshooting eases (Back, Elastic) can
// pass
//   values slightly outside [0, 1]; clamp them if the element cannot show them.
// - If the implementer is also an engine Object (any Component), the fade finds it with dynamic_cast: a fade
// of a
//   destroyed element dies silently (no callbacks, no SetAlpha into freed memory), and Tweens::Kill(element)
//   kills its fades. Nothing to write for that. An implementer that is not an Object must outlive its fades
//   or kill them first.
// - The tween identifies its target by the most derived object, so one element that implements ITweenAlpha
// and
//   ITweenColor is a single target for Tweens::Kill and Tweens::IsTweening.
class ITweenAlpha {
public:
    virtual ~ITweenAlpha() = default;
    virtual float GetAlpha() const = 0;
    virtual void SetAlpha(float alpha) = 0;
};

}  // namespace horde
