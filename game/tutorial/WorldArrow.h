#pragma once

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

namespace horde {

// An arrow standing in the level over a target. It starts at scale zero; Show scales it up in 0.25 s, then it
// bobs one unit down along its own up axis and back, 0.55 s each way, until Hide scales it away.
class WorldArrow : public Component {
    HORDE_COMPONENT(WorldArrow)
public:
    void Awake() override;

    void Show();
    void Hide();

    bool IsBobbing() const { return _showTween.IsActive(); }

private:
    Tween _showTween;
    Tween _scaleUpTween;  // so that a Hide during the scale-up also stops the bob it would start
};

}  // namespace horde
