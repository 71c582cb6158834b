#pragma once

#include "engine/ui/PointerEventData.h"

namespace horde {

// Called on the object that took the press when its finger lifts, wherever the finger is then.
// Implemented by components (class MyButton : public Component, public IPointerUpHandler); only enabled
// components on active objects are called.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};

}  // namespace horde
