/*
 * Tracks occupancy as one flag, not a count: further entries while occupied raise nothing, and a
 * disabled zone ignores both callbacks.
 */
#include "game/opposition/PlayerTriggerZone.h"

namespace horde {

void PlayerTriggerZone::OnTriggerEnter(Collider& /*other*/) {
    if (_isDisabled || _isOccupied) return;
    _isOccupied = true;
    OnEnter.Raise();
}

void PlayerTriggerZone::OnTriggerExit(Collider& /*other*/) {
    if (_isDisabled) return;
    _isOccupied = false;
    OnExit.Raise();
}

}  // namespace horde
