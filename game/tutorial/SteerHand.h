#pragma once

#include <optional>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace horde {

// The finger over the road that shows how to steer: it presses, drags through `_path` and lifts, over and
// over, with whatever else its object holds (a label) fading in and out with it. It never takes a touch: its
// canvas group (added when content gives none) blocks no raycasts, so a press on it reaches the joystick.
//
// It starts faded out; Show fades it in after `_showDelay`, Hide fades it away and stops the drag once gone.
// Times are seconds, `_path` is design pixels from where the finger rests in content.
class SteerHand : public Component {
    HORDE_COMPONENT(SteerHand)
public:
    static void Describe(Fields<SteerHand>& f) {
        f.Field("_hand", &SteerHand::_hand)
            .Field("_tap", &SteerHand::_tap)
            .Field("_path", &SteerHand::_path)
            .Field("_showDelay", &SteerHand::_showDelay)
            .Min("_showDelay", 0)
            .Field("_fadeInSeconds", &SteerHand::_fadeInSeconds)
            .Min("_fadeInSeconds", 0)
            .Field("_fadeOutSeconds", &SteerHand::_fadeOutSeconds)
            .Min("_fadeOutSeconds", 0)
            .Field("_pressSeconds", &SteerHand::_pressSeconds)
            .Min("_pressSeconds", 0.01)
            .Field("_legSeconds", &SteerHand::_legSeconds)
            .Min("_legSeconds", 0.01)
            .Field("_liftSeconds", &SteerHand::_liftSeconds)
            .Min("_liftSeconds", 0.01)
            .Field("_restSeconds", &SteerHand::_restSeconds)
            .Min("_restSeconds", 0)
            .Field("_pressedScale", &SteerHand::_pressedScale)
            .Min("_pressedScale", 0);
    }

    void Awake() override;
    void OnDestroy() override;

    void Show();
    void Hide();

    // Whether any of it is drawn now: partly faded in at least, active, under canvases that draw.
    bool IsVisible() const;
    // The finger's centre in screen pixels (origin bottom left); nothing without a picture.
    std::optional<Vec2> ScreenPosition() const;
    bool IsShown() const { return _shown; }
    bool IsDragging() const { return _loop.IsActive(); }

    // Code-built scenes set the pictures here, where the finger rests; content sets them through Describe.
    void SetImages(Image* hand, Image* tap) {
        _hand = hand;
        _tap = tap;
        TakeImages();
    }
    void SetPath(std::vector<Vec2> path) { _path = std::move(path); }

private:
    void TakeImages();
    void StartDrag();
    void StopDrag();

    Ref<Image> _hand;
    Ref<Image> _tap;  // the ring under the fingertip while it presses; optional
    std::vector<Vec2> _path{Vec2(0, 0), Vec2(-200, 140), Vec2(200, 140), Vec2(0, 0)};
    float _showDelay = 0.5f;
    float _fadeInSeconds = 0.3f;
    float _fadeOutSeconds = 0.25f;
    float _pressSeconds = 0.25f;
    float _legSeconds = 0.6f;  // each step of the path
    float _liftSeconds = 0.25f;
    float _restSeconds = 0.35f;  // lifted, back at the path's start, before the next press
    float _pressedScale = 0.85f;

    Ref<CanvasGroup> _group;
    Vec3 _restPosition{0};
    bool _shown = false;
    Sequence _fade;
    Sequence _loop;
};

}  // namespace horde
