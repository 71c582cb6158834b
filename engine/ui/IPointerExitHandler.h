#pragma once

#include "engine/ui/PointerEventData.h"

namespace horde {

// Called when a finger that was over this object or one of its children leaves it, or lifts.
// Implemented by components (class MyButton : public Component, public IPointerExitHandler); only enabled
// components on active objects are called.
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& eventData) = 0;
};

}  // namespace horde
