#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Touch.h"

namespace horde {

// The touches of the screen, as game code sees them during a frame. The window, a scenario script or a test
// feeds it through Press / MoveTo / Release / Cancel; requests are queued and applied together in OnInput of
// the next frame, so phases stay the same for the whole of a frame. A finger changes phase at most once a
// frame: what arrives for it after a press, release or cancel of the same frame waits for the next frame, so
// a press and a release within one frame still give one Began frame and then one Ended frame. Touches are
// listed in the order their fingers went down.
class TouchScreen : public EngineSystem {
public:
    TouchScreen();

    int touchCount() const { return static_cast<int>(_touches.size()); }
    // 0 <= index < touchCount().
    Touch GetTouch(int index) const;
    const std::vector<Touch>& touches() const { return _touches; }

    // A finger already down that is pressed again is lifted first (its touch ends) and pressed the frame
    // after.
    void Press(int fingerId, Vec2 position);
    // Requests for a finger that is not down are dropped.
    void MoveTo(int fingerId, Vec2 position);
    void Release(int fingerId);
    void Cancel(int fingerId);

    // Mouse emulation for the window: the left button is finger 0. Moves without the button only update
    // mousePosition(), which also follows finger 0 when its requests are applied.
    void MouseDown(Vec2 position);
    void MouseMove(Vec2 position);
    void MouseUp(Vec2 position);
    Vec2 mousePosition() const { return _mousePosition; }

    SystemPhase Phase() const override { return SystemPhase::Input; }
    void OnInput() override;

private:
    enum class Kind { Press, Move, Release, Cancel };
    struct Request {
        Kind kind;
        int fingerId;
        Vec2 position;
    };
    int IndexOf(int fingerId) const;
    // False when the request has to wait for the next frame.
    bool Apply(const Request& request);

    std::vector<Touch> _touches;
    std::vector<Vec2> _lastPositions;  // per touch, its position at the end of the last frame
    std::vector<bool> _changedThisFrame;
    std::vector<Request> _queue;
    std::vector<Request> _waiting;
    bool _mouseHeld = false;
    Vec2 _mousePosition{0};
};

}  // namespace horde
