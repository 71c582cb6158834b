/*
 * Polls the first touch once a frame and hands its phase and position to ReadInputDeltaVector,
 * which keeps the start point and raises the events that listeners steer by. Awake must run before
 * the first reading, because the reach is compared with pixel distances. Once input is off, Update
 * raises nothing until TurnOnInput.
 */
#include "game/horde/TouchInput.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"

namespace horde {

void TouchInput::Awake() {
    SharedInstanceRef() = this;
    // Scales the reach in place, so it must happen only once; without a canvas the reach keeps its
    // set value.
    if (Transform* canvas = _parentCanvas.Get()) _maxTouchShift *= canvas->localScale().x;
}

void TouchInput::Update() {
    if (_isOff || Input::touchCount() == 0) return;
    const Touch touch = Input::GetTouch(0);
    ReadInputDeltaVector(touch.phase, touch.position);
}

void TouchInput::TurnOnInput() {
    _isOff = false;
}

void TouchInput::TurnOffInput() {
    _touchBegan = false;
    OnTouchEnded.Raise();
    _isOff = true;
}

void TouchInput::ReadInputDeltaVector(TouchPhase phase, Vec2 position) {
    switch (phase) {
        case TouchPhase::Began:
            _firstTouch = position;
            _touchBegan = true;
            OnTouchBegan.Raise(position);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary: {
            const float d = math::Distance(_firstTouch, position);
            _currentTouchShift = d;
            if (d < _maxTouchShift) {
                _inputVector = position;
            } else {
                // d > 0 here unless the reach is 0; a zero reach pins the offset at the start point.
                const float k = d > 0 ? std::clamp(_maxTouchShift / d, 0.0f, 1.0f) : 0.0f;
                // Shortens the offset but keeps its direction: with a reach of 70 and the finger
                // 140 pixels to the right, k is 0.5 and the offset is (70, 0).
                _inputVector = _firstTouch + (position - _firstTouch) * k;
            }
            OnTouchStay.Raise(_inputVector - _firstTouch);
            OnTouchStayScreenPos.Raise(position);
            break;
        }
        case TouchPhase::Ended:
            _touchBegan = false;
            OnTouchEnded.Raise();
            break;
        case TouchPhase::Canceled:
            break;
    }
}

}  // namespace horde
