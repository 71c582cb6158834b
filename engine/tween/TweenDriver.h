#pragma once

namespace horde {

// Moves one value of one target for a tween; the factories (DOMove, DOFade, ...) make one per tween. The
// tween owns it and calls it only while the tween's target is alive.
class TweenDriver {
public:
    virtual ~TweenDriver() = default;
    // Reads the start value: once, when the tween starts (after its delay).
    virtual void Start() = 0;
    // Writes the value at eased progress `progress`: 0 is the start value, 1 the end value; overshooting
    // eases go slightly beyond.
    virtual void Apply(float progress) = 0;
    // False once what it writes to is gone; the tween then dies silently.
    virtual bool IsAlive() const { return true; }
};

}  // namespace horde
