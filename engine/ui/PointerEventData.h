#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace horde {

// The pointer (one finger) as the EventSystem hands it to the handlers. Positions are screen pixels, origin
// bottom left.
struct PointerEventData {
    int pointerId = 0;  // the finger id
    Vec2 position{0};
    Vec2 delta{0};  // since the last frame
    Vec2 pressPosition{0};
    Ref<GameObject> pointerEnter;     // the topmost element under the finger
    Ref<GameObject> pointerPress;     // the object that took the press (down handler, else click handler)
    Ref<GameObject> rawPointerPress;  // the element hit at the press, handler or not
    bool eligibleForClick = false;
};

}  // namespace horde
