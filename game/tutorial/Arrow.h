#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace horde {

// A pulsing arrow on the interface that shows where to drop. The arrow picture starts at scale zero; Show
// scales it (and the arrow's own transform) up in 0.25 s, then pulses it between 1 and 0.75 every 0.55 s.
class Arrow : public Component {
    HORDE_COMPONENT(Arrow)
public:
    static void Describe(Fields<Arrow>& f) { f.Field("_arrow", &Arrow::_arrow); }

    void Awake() override;

    void Show();
    void Hide();
    // Makes the picture vanish at once, leaving any running tween alone.
    void SuperHide();

    // Code-built scenes set the picture here (it starts invisible, as when created).
    void SetImage(Image* arrow) {
        _arrow = arrow;
        TakeImage();
    }
    bool IsPulsing() const { return _swipeTween.IsActive(); }

private:
    void TakeImage();

    Ref<Image> _arrow;
    Ref<RectTransform> _arrowHandRectTransform;
    Tween _swipeTween;
    Tween _showTween;  // the picture's scale-up, so that a Hide during it also stops the pulse it would start
};

}  // namespace horde
