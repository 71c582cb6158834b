#pragma once

#include "engine/core/Math.h"

namespace horde {

// Something whose colour a tween can drive: DOColor(target, to, duration). The four channels (alpha included)
// are blended linearly from the start colour to the end colour.
//
// For implementers (images, texts, ...):
// - GetColor returns the current colour; the tween reads it once, when it starts (after its delay).
// - SetColor is then called once per frame with the tweened colour. Overshooting eases can pass channels
// slightly
//   outside [0, 1]; clamp them if needed.
// - Lifetime and kill-by-target work as for ITweenAlpha: an implementer that is an engine Object (a
// Component) is
//   tracked through dynamic_cast and its tweens die silently when it is destroyed.
class ITweenColor {
public:
    virtual ~ITweenColor() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(const Color& color) = 0;
};

}  // namespace horde
