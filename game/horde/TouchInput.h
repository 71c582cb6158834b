#pragma once

#include <cstddef>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Session.h"
#include "engine/core/Transform.h"
#include "engine/input/Touch.h"

namespace horde {

// The level's one touch reader: reads the first touch every frame and turns it into a floating joystick (the
// steering offset from where the touch began, at most `_maxTouchShift` screen pixels long) and the raw finger
// events. Positions are screen pixels, origin bottom left. Reached through Instance.
class TouchInput : public Component {
    HORDE_COMPONENT(TouchInput)
public:
    // The touch's screen position.
    Event<Vec2> OnTouchBegan;
    // Every frame while the finger is down: the steering offset.
    Event<Vec2> OnTouchStay;
    // Right after OnTouchStay: the finger's own screen position.
    Event<Vec2> OnTouchStayScreenPos;
    // The touch ended, or input was switched off.
    Event<> OnTouchEnded;

    static void Describe(Fields<TouchInput>& f) {
        f.Field("_maxTouchShift", &TouchInput::_maxTouchShift)
            .Min("_maxTouchShift", 0)
            .Field("_parentCanvas", &TouchInput::_parentCanvas);
    }

    static TouchInput* Instance() { return SharedInstanceRef().Get(); }

    void Awake() override;
    void Update() override;

    void TurnOnInput();
    // Ends any steering at once: OnTouchEnded is raised even when no finger is down.
    void TurnOffInput();
    // One reading of the first touch.
    void ReadInputDeltaVector(TouchPhase phase, Vec2 position);

    bool IsOff() const { return _isOff; }
    bool TouchBegan() const { return _touchBegan; }
    float MaxTouchShift() const { return _maxTouchShift; }

    // Code-built scenes set the canvas here, before the component wakes; content sets it through Describe.
    void SetParentCanvas(Transform* canvas) { _parentCanvas = canvas; }

private:
    static Ref<TouchInput>& SharedInstanceRef() {
        return Session::Current().Get<SessionInstance<TouchInput>>().instance;
    }

    // Canvas units until Awake, screen pixels after (times the canvas's x scale).
    float _maxTouchShift = 70;
    // The canvas that holds the joystick; its x scale converts canvas units to pixels.
    Ref<Transform> _parentCanvas;
    Vec2 _firstTouch{0};
    Vec2 _inputVector{0};
    float _currentTouchShift = 0;
    bool _touchBegan = false;
    bool _isOff = false;
};

}  // namespace horde
