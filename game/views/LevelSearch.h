#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace horde {

// Whether `object` or one of its ancestors is to be destroyed at the end of this frame.
inline bool IsGoingAway(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (o->IsMarkedForDestroy()) return true;
    return false;
}

// The active T nearest to `self` in the scene tree: the first found under the closest ancestor that holds
// one, skipping objects that are going away. A restart creates the new level while the old one still exists
// until the end of the frame; a plain scene search would hand the new level's objects the old level's T.
template <class T>
T* FindInOwnLevel(const GameObject& self) {
    std::vector<T*> found;
    for (const GameObject* ancestor = &self; ancestor; ancestor = ancestor->parent()) {
        found.clear();
        ancestor->GetComponentsInChildren<T>(found);
        for (T* t : found)
            if (!IsGoingAway(t->gameObject())) return t;
    }
    for (T* t : FindObjectsOfType<T>())
        if (!IsGoingAway(t->gameObject())) return t;
    return nullptr;
}

}  // namespace horde
