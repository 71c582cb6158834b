/*
 * Turns queued finger requests into touches that stay fixed for a frame. Requests are only
 * appended to _queue; OnInput removes finished touches, resets the per-frame state, applies what
 * it can and carries the rest over in order, then works out deltas and phases. _touches,
 * _lastPositions and _changedThisFrame are parallel, so an entry is added to or erased from all
 * three together.
 */
#include "engine/input/TouchScreen.h"

#include <algorithm>
#include <cassert>

namespace horde {

namespace {
bool IsOver(TouchPhase phase) {
    return phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
}
}  // namespace

TouchScreen::TouchScreen() {
    // Ten fingers is more than a phone reports; nothing grows in play after this.
    _touches.reserve(10);
    _lastPositions.reserve(10);
    _changedThisFrame.reserve(10);
    _queue.reserve(32);
    _waiting.reserve(32);
}

Touch TouchScreen::GetTouch(int index) const {
    assert(index >= 0 && index < touchCount() && "GetTouch index out of range; check touchCount() first");
    // Where assert is compiled out, a bad index yields a default Touch.
    if (index < 0 || index >= touchCount()) return Touch{};
    return _touches[static_cast<size_t>(index)];
}

void TouchScreen::Press(int fingerId, Vec2 position) {
    _queue.push_back({Kind::Press, fingerId, position});
}
void TouchScreen::MoveTo(int fingerId, Vec2 position) {
    _queue.push_back({Kind::Move, fingerId, position});
}
void TouchScreen::Release(int fingerId) {
    _queue.push_back({Kind::Release, fingerId, Vec2(0)});
}
void TouchScreen::Cancel(int fingerId) {
    _queue.push_back({Kind::Cancel, fingerId, Vec2(0)});
}

void TouchScreen::MouseDown(Vec2 position) {
    _mousePosition = position;
    if (_mouseHeld) return;
    _mouseHeld = true;
    Press(0, position);
}

void TouchScreen::MouseMove(Vec2 position) {
    _mousePosition = position;
    if (_mouseHeld) MoveTo(0, position);
}

void TouchScreen::MouseUp(Vec2 position) {
    _mousePosition = position;
    if (!_mouseHeld) return;
    _mouseHeld = false;
    // A move does not use up the finger's change for the frame, so the release behind it can apply
    // in the same OnInput and the touch ends where the button came up.
    MoveTo(0, position);
    Release(0);
}

int TouchScreen::IndexOf(int fingerId) const {
    for (size_t i = 0; i < _touches.size(); ++i)
        if (_touches[i].fingerId == fingerId) return static_cast<int>(i);
    return -1;
}

bool TouchScreen::Apply(const Request& r) {
    const int index = IndexOf(r.fingerId);
    if (r.kind == Kind::Press) {
        if (index < 0) {
            if (r.fingerId == 0) _mousePosition = r.position;
            _touches.push_back({r.fingerId, r.position, Vec2(0), TouchPhase::Began});
            _lastPositions.push_back(r.position);
            // Anything more for this finger now waits, which keeps Began visible for a whole
            // frame.
            _changedThisFrame.push_back(true);
            return true;
        }
        const auto i = static_cast<size_t>(index);
        // Down already: end that touch now and press again next frame.
        if (!_changedThisFrame[i]) {
            _touches[i].phase = TouchPhase::Ended;
            _changedThisFrame[i] = true;
        }
        // Once the touch has ended, the next OnInput erases it before this press is tried again.
        return false;
    }
    if (index < 0) return true;  // nothing down: dropped
    const auto i = static_cast<size_t>(index);
    if (_changedThisFrame[i]) return false;
    Touch& touch = _touches[i];
    switch (r.kind) {
        case Kind::Move:
            // Later moves in the same frame overwrite this one, so the delta covers the whole
            // distance.
            touch.position = r.position;
            if (r.fingerId == 0) _mousePosition = r.position;
            break;
        case Kind::Release:
            touch.phase = TouchPhase::Ended;
            _changedThisFrame[i] = true;
            break;
        case Kind::Cancel:
            touch.phase = TouchPhase::Canceled;
            _changedThisFrame[i] = true;
            break;
        case Kind::Press:
            break;
    }
    return true;
}

void TouchScreen::OnInput() {
    // Touches that ended last frame are gone now.
    for (size_t i = _touches.size(); i-- > 0;) {
        if (!IsOver(_touches[i].phase)) continue;
        // Going backwards keeps the indices still to be visited valid after an erase.
        _touches.erase(_touches.begin() + static_cast<std::ptrdiff_t>(i));
        _lastPositions.erase(_lastPositions.begin() + static_cast<std::ptrdiff_t>(i));
        _changedThisFrame.erase(_changedThisFrame.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (size_t i = 0; i < _touches.size(); ++i) {
        _lastPositions[i] = _touches[i].position;
        _changedThisFrame[i] = false;
    }
    // Touches pressed below land at or after this index and are skipped by the last loop, so they
    // keep Began and a zero delta.
    const size_t existing = _touches.size();

    // Requests that must wait keep their order, and everything after them for the same finger waits too.
    _waiting.clear();
    for (const Request& r : _queue) {
        const bool fingerWaits = std::any_of(_waiting.begin(), _waiting.end(),
                                             [&](const Request& w) { return w.fingerId == r.fingerId; });
        if (fingerWaits || !Apply(r)) _waiting.push_back(r);
    }
    // What waited becomes the next frame's queue. Press, move and release sent together for a
    // finger that is up give Began in one frame, then Ended in the next with the move's delta.
    _queue.swap(_waiting);
    _waiting.clear();

    for (size_t i = 0; i < existing; ++i) {
        Touch& touch = _touches[i];
        touch.deltaPosition = touch.position - _lastPositions[i];
        if (!IsOver(touch.phase))
            touch.phase = touch.deltaPosition != Vec2(0) ? TouchPhase::Moved : TouchPhase::Stationary;
    }
}

}  // namespace horde
