/*
 * Forwards each call to the current engine's TouchScreen and keeps no state, so results follow
 * whichever engine is current at that moment.
 */
#include "engine/input/Input.h"

#include "engine/core/Engine.h"
#include "engine/input/TouchScreen.h"

namespace horde {

int Input::touchCount() {
    return Engine::Current().Service<TouchScreen>().touchCount();
}

Touch Input::GetTouch(int index) {
    return Engine::Current().Service<TouchScreen>().GetTouch(index);
}

Vec2 Input::mousePosition() {
    return Engine::Current().Service<TouchScreen>().mousePosition();
}

}  // namespace horde
