#pragma once

#include "engine/ui/PointerEventData.h"

namespace horde {

// Called when a finger lifts over the same object that took its press. The EventSystem sends no clicks into a
// canvas group that is not interactable.
// Implemented by components (class MyButton : public Component, public IPointerClickHandler); only enabled
// components on active objects are called.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};

}  // namespace horde
