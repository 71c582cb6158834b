#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace horde {

// A zone on a trigger collider that reports when it becomes occupied and when something leaves it. It does
// not look at what enters: the physics layers decide what can touch it. Free, occupied (from an enabled entry
// to the next exit) or disabled (from Disable until Enable, which also frees it).
class PlayerTriggerZone : public Component {
    HORDE_COMPONENT(PlayerTriggerZone)
public:
    // Raised when the zone becomes occupied.
    Event<> OnEnter;
    // Raised when a collider leaves the enabled zone; the zone is free afterwards even if others are inside.
    Event<> OnExit;

    static void Describe(Fields<PlayerTriggerZone>&) {}

    void Disable() { _isDisabled = true; }
    void Enable() {
        _isOccupied = false;
        _isDisabled = false;
    }
    bool IsOccupied() const { return _isOccupied; }
    bool IsDisabled() const { return _isDisabled; }

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    bool _isOccupied = false;
    bool _isDisabled = false;
};

}  // namespace horde
