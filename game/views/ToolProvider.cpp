/*
 * Answers pointer questions by combining the event system with the current mouse and touch state.
 */
#include "game/views/ToolProvider.h"

#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PointerEventData.h"

namespace horde {

bool ToolProvider::IsPointerOverUI() {
    const EventSystem* events = EventSystem::current();
    if (!events) return false;
    if (events->IsPointerOverUI(Input::mousePosition())) return true;
    if (Input::touchCount() > 0) {
        const Touch touch = Input::GetTouch(0);
        // Later phases are not tested, so a finger already down counts only through the mouse
        // check above.
        if (touch.phase == TouchPhase::Began) return events->IsPointerOverUI(touch.position);
    }
    return false;
}

int ToolProvider::GetTouchID(const PointerEventData& eventData) {
    // Compared with a squared distance, which needs no square root: 1e-5 squared is 1e-10.
    constexpr float kSamePositionSquared = 1e-10f;
    for (int i = 0; i < Input::touchCount(); ++i) {
        const Touch touch = Input::GetTouch(i);
        const Vec2 d = touch.position - eventData.position;
        if (glm::dot(d, d) < kSamePositionSquared) return touch.fingerId;
    }
    return eventData.pointerId;
}

}  // namespace horde
