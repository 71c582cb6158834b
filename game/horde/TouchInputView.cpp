/*
 * Keeps two screen elements in step with the touch events: a began event places and shows both,
 * each stay event moves the knob alone, and the end hides both. Start makes the subscriptions and
 * OnDisable removes them through the same remembered input. An element that is not set is skipped.
 */
#include "game/horde/TouchInputView.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "game/horde/TouchInput.h"

namespace horde {

namespace {

void Place(const Ref<Transform>& element, Vec2 screen) {
    if (Transform* t = element.Get()) t->SetPosition(Vec3(screen, 0));
}

void Show(const Ref<Transform>& element, bool value) {
    if (Transform* t = element.Get()) t->gameObject().SetActive(value);
}

}  // namespace

bool TouchInputView::IsPadDrawn() const {
    for (const Ref<Transform>& element : {_touchCircle, _touchPad}) {
        const Transform* t = element.Get();
        if (t && t->gameObject().activeInHierarchy() && Canvas::IsDrawnUnderCanvases(t->gameObject()))
            return true;
    }
    return false;
}

void TouchInputView::Start() {
    TouchInput* input = TouchInput::Instance();
    // Without an input nothing is subscribed, and OnDisable then finds nothing to undo.
    if (!input) return;
    input->OnTouchBegan.Subscribe(this, &TouchInputView::ShowTouchPad);
    input->OnTouchStay.Subscribe(this, &TouchInputView::MoveTouchPad);
    input->OnTouchEnded.Subscribe(this, &TouchInputView::HideTouchPad);
    // Remembered so that OnDisable unsubscribes from this very input, even if Instance gives
    // another by then.
    _input = input;
}

void TouchInputView::OnDisable() {
    if (TouchInput* input = _input.Get()) {
        input->OnTouchBegan.Unsubscribe(this, &TouchInputView::ShowTouchPad);
        input->OnTouchStay.Unsubscribe(this, &TouchInputView::MoveTouchPad);
        input->OnTouchEnded.Unsubscribe(this, &TouchInputView::HideTouchPad);
    }
    _input = nullptr;
}

void TouchInputView::ShowTouchPad(Vec2 touchPosition) {
    if (_isTurnOff) return;
    _startPosition = touchPosition;
    // Both are placed before they are shown, so neither appears at the spot of the previous touch.
    Place(_touchCircle, touchPosition);
    Place(_touchPad, touchPosition);
    Show(_touchCircle, true);
    Show(_touchPad, true);
}

// Receives the steering offset, not the finger's position: the knob sits at the start plus the offset.
void TouchInputView::MoveTouchPad(Vec2 touchPosition) {
    if (_isTurnOff) return;
    // With a start of (200, 300) and an offset of (70, 0) the knob goes to (270, 300) while the
    // ring stays put.
    Place(_touchPad, _startPosition + touchPosition);
}

void TouchInputView::HideTouchPad() {
    Show(_touchPad, false);
    Show(_touchCircle, false);
}

}  // namespace horde
