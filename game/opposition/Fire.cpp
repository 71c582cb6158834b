/*
 * Turns a trigger entry into one TakeDamage call on the entering object's Infested component, and
 * ignores colliders whose object has none.
 */
#include "game/opposition/Fire.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/horde/Infested.h"

namespace horde {

void Fire::Describe(Fields<Fire>& f) {
    f.Field("_damage", &Fire::_damage, FieldOptions::AtLeast(0));
}

void Fire::OnTriggerEnter(Collider& other) {
    if (Infested* infested = other.gameObject().GetComponent<Infested>()) infested->TakeDamage(_damage);
}

}  // namespace horde
