#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace horde {

// A bush on a trigger collider: an infested inside it is invisible to the humans' sensors. Leaving any bush
// shows the infested again, even one still inside an overlapping bush.
class BushesToHide : public Component {
    HORDE_COMPONENT(BushesToHide)
public:
    // Raised for every infested that enters.
    Event<> OnInfestedEnter;

    static void Describe(Fields<BushesToHide>&) {}

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

}  // namespace horde
