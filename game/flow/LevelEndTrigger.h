#pragma once

#include <cstddef>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/physics/CapsuleCollider.h"

namespace horde {

class GameObject;

// The finish line: a trigger volume (a capsule set in the level; the code does not read it) that announces
// the horde's arrival. Anything that is not the horde is ignored.
class LevelEndTrigger : public Component {
    HORDE_COMPONENT(LevelEndTrigger)
public:
    // Raised every time a collider that carries a Unit (on its object or on the body it is attached to)
    // enters.
    Event<> OnUnitReachLevelEnd;

    static void Describe(Fields<LevelEndTrigger>& f) { f.Field("_collider", &LevelEndTrigger::_collider); }

    void OnTriggerEnter(Collider& other) override;
    // The rule behind OnTriggerEnter, for the object of the entering collider and the object of its rigid
    // body (either may be null).
    void ObjectEntered(GameObject* colliderObject, GameObject* bodyObject);

private:
    Ref<CapsuleCollider> _collider;
};

}  // namespace horde
