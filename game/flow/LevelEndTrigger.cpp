#include "game/flow/LevelEndTrigger.h"

#include "engine/core/GameObject.h"
#include "game/horde/Unit.h"

#if __has_include("engine/physics/Collider.h") && __has_include("engine/physics/Rigidbody.h")
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#define HORDE_END_TRIGGER_HAS_PHYSICS 1
#else
#define HORDE_END_TRIGGER_HAS_PHYSICS 0
#endif

namespace horde {

void LevelEndTrigger::OnTriggerEnter(Collider& other) {
#if HORDE_END_TRIGGER_HAS_PHYSICS
    Rigidbody* body = other.attachedRigidbody();
    ObjectEntered(&other.gameObject(), body ? &body->gameObject() : nullptr);
#else
    (void)other;
#endif
}

void LevelEndTrigger::ObjectEntered(GameObject* colliderObject, GameObject* bodyObject) {
    const bool isUnit = (colliderObject && colliderObject->GetComponent<Unit>()) ||
                        (bodyObject && bodyObject->GetComponent<Unit>());
    if (isUnit) OnUnitReachLevelEnd.Raise();
}

}  // namespace horde
