#pragma once

#include "engine/ui/PointerEventData.h"

namespace horde {

// Called when a finger goes down on this object's element (or a child without a down handler of its own).
// Implemented by components (class MyButton : public Component, public IPointerDownHandler); only enabled
// components on active objects are called.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};

}  // namespace horde
