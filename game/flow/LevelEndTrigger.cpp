/*
 * Turns a physics trigger entry into the horde's arrival event, which Level uses to win.
 */
#include "game/flow/LevelEndTrigger.h"

#include "engine/core/GameObject.h"
#include "game/horde/Unit.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace horde {

void LevelEndTrigger::OnTriggerEnter(Collider& other) {
    Rigidbody* body = other.attachedRigidbody();
    ObjectEntered(&other.gameObject(), body ? &body->gameObject() : nullptr);
}

void LevelEndTrigger::ObjectEntered(GameObject* colliderObject, GameObject* bodyObject) {
    // Either object may carry the Unit; the single combined test raises the event once even when
    // both do.
    const bool isUnit = (colliderObject && colliderObject->GetComponent<Unit>()) ||
                        (bodyObject && bodyObject->GetComponent<Unit>());
    if (isUnit) OnUnitReachLevelEnd.Raise();
}

}  // namespace horde
