#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace horde {

class TouchInput;

// Draws the floating joystick: a ring where the touch began and a knob at the start plus the steering offset.
// Both are placed at screen positions in pixels, so their canvas renders in screen space with pixel
// positions. Turned off (by the merge board while infested are dragged) it shows nothing, but a touch's end
// still hides it.
class TouchInputView : public Component {
    HORDE_COMPONENT(TouchInputView)
public:
    static void Describe(Fields<TouchInputView>& f) {
        f.Field("_touchPad", &TouchInputView::_touchPad).Field("_touchCircle", &TouchInputView::_touchCircle);
    }

    void Start() override;
    void OnDisable() override;

    void ShowTouchPad(Vec2 touchPosition);
    void MoveTouchPad(Vec2 touchPosition);
    void HideTouchPad();
    void TurnOff() { _isTurnOff = true; }
    void TurnOn() { _isTurnOff = false; }
    bool IsTurnedOff() const { return _isTurnOff; }
    // Whether the ring or the knob is drawn now (active, under canvases that all draw).
    bool IsPadDrawn() const;

    // Code-built views set the elements here; content sets them through Describe.
    void SetReferences(Transform* touchPad, Transform* touchCircle) {
        _touchPad = touchPad;
        _touchCircle = touchCircle;
    }

private:
    Ref<Transform> _touchPad;
    Ref<Transform> _touchCircle;
    Ref<TouchInput> _input;
    bool _isTurnOff = false;
    Vec2 _startPosition{0};
};

}  // namespace horde
