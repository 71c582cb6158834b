#pragma once

#include <functional>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace horde {

// A tapping hand on the interface that points at a button. It starts invisible (scale zero); Show scales it
// up in 0.25 s and then taps forever (one cycle 1.2 s) until Hide scales it away again.
class Hand : public Component {
    HORDE_COMPONENT(Hand)
public:
    static void Describe(Fields<Hand>& f) { f.Field("_hand", &Hand::_hand).Field("_tap", &Hand::_tap); }

    void Awake() override;

    virtual void Show();
    void Hide();

    // Code-built scenes set the pictures here (they start invisible, as when created); content sets them
    // through Describe.
    void SetImages(Image* hand, Image* tap) {
        _hand = hand;
        _tap = tap;
        TakeImages();
    }
    bool IsLooping() const { return _tapSeq.IsActive(); }

protected:
    // The scale-up that every Show starts with; `buildLoop` runs once it ends.
    void ScaleUpThen(std::function<Sequence()> buildLoop);

    Ref<Image> _hand;
    Ref<Image> _tap;
    Ref<RectTransform> _handRectTransform;
    Ref<RectTransform> _tapRectTransform;
    Sequence _tapSeq;

private:
    void TakeImages();

    // Kept so that a Hide during the scale-up also stops the loop that the scale-up would start.
    Tween _showTween;
};

}  // namespace horde
