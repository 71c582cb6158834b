/*
 * Toggles an infested's visibility from trigger crossings, looking for the component on the
 * collider's own object; other colliders are ignored, and leaving raises no event.
 */
#include "game/opposition/BushesToHide.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/horde/Infested.h"

namespace horde {

void BushesToHide::OnTriggerEnter(Collider& other) {
    Infested* infested = other.gameObject().GetComponent<Infested>();
    if (!infested) return;
    infested->HideInfested();
    OnInfestedEnter.Raise();
}

void BushesToHide::OnTriggerExit(Collider& other) {
    if (Infested* infested = other.gameObject().GetComponent<Infested>()) infested->ShowInfested();
}

}  // namespace horde
