#pragma once

#include "engine/ui/PointerEventData.h"

namespace horde {

// Called when a finger comes over this object or one of its children (on the press, or sliding in).
// Implemented by components (class MyButton : public Component, public IPointerEnterHandler); only enabled
// components on active objects are called.
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& eventData) = 0;
};

}  // namespace horde
